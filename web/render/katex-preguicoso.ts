// The KaTeX chunk: loaded on the first formula, together with KaTeX's style sheet and fonts.
import 'katex/dist/katex.min.css';

export { renderToString } from 'katex';
