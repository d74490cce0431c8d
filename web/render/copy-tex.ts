// KaTeX's copy extension, loaded right after KaTeX: a copied selection that holds typeset
// formulas carries their TeX in its plain-text form.
import 'katex/contrib/copy-tex';
