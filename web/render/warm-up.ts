// Readies, while the page is idle, what the first formula and the first highlighted code block of
// a reply would otherwise pay for in the middle of streaming it: evaluating the KaTeX and
// highlighter modules (each a long task of its own), KaTeX's common faces, and the first run of
// each, which builds the tables and compiles the code that later runs reuse.
import { loadHighlighter } from './highlight';
import { loadKatex, renderMath } from './maths';

export async function warmRenderer(): Promise<void> {
  const katex = await loadKatex();
  if (katex) renderMath(katex, '\\frac{x^{2}}{2} + \\sqrt{y_1}', true);
  const realcar = await loadHighlighter();
  realcar?.('const total = itens.reduce((a, b) => a + b, 0);', 'typescript');
}
