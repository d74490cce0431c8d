// The KaTeX chunk, named for its file in the bundle (assets/katex-preguicoso-*.js): loaded through
// the KaTeX slot on the first formula, together with KaTeX's style sheet and fonts.
import 'katex/dist/katex.min.css';

export { renderToString } from 'katex';
