// Readies, while the page is idle, what the first formula and the first highlighted code block of
// a reply would otherwise pay for in the middle of streaming it: evaluating the KaTeX and
// highlighter modules (each a long task of its own), KaTeX's common faces, and the first run of
// each, which builds the tables and compiles the code that later runs reuse. The highlighter
// compiles a language's grammar on its first use, a frame's worth or more for some, so the
// languages replies name most are readied each in an idle slice of its own (the rest, and the
// memory their grammars hold, wait until a reply names them). The size faces of display formulas
// are fetched too: arriving in the middle of a reply, a face lays its formula out a second time.
// Last, a sample reply is laid out once out of sight (see warm-layout.tsx).
import { whenIdle } from '../app/ui/when-idle';
import { loadHighlighter } from './highlight';
import { displayKatexFaces, loadDocumentFaces, loadKatex, renderMath } from './maths';
import { layOutSampleReply } from './warm-layout';

// Formulas that reach the parts of KaTeX most replies use: scripts, fractions, roots, big
// operators with limits, spacing, Greek letters, delimiters that grow, text and arrays.
const formulas: [string, boolean][] = [
  ['x_{i}^{2} + \\alpha_{1} t', false],
  ['\\frac{x^{2}}{2} + \\sqrt{y_1}', true],
  ['\\int_0^{n} x^{k}\\,dx = \\sum_{i=1}^{n} \\frac{n^{k+1}}{k+1} \\cdot \\prod_{j} \\lim_{t \\to \\infty}', true],
  ['\\left( \\begin{matrix} a & b \\\\ c & d \\end{matrix} \\right) \\text{ e } \\mathbf{v} \\le \\hat{\\beta}', true],
];

const commonLanguages = ['python', 'typescript', 'javascript', 'bash', 'json', 'sql', 'xml', 'css'];

const sampleCode = 'const total = itens.reduce((a, b) => a + b, 0); // "x" 42\nfor (let i = 0; i < n; i++) {}';

// Where the browser cannot tell idle periods, the steps follow each other closely, to be done
// within a second or two of the page settling, before anyone could have sent a message.
const stepGapMs = 50;

const idleSlice = (): Promise<void> =>
  new Promise((done) => (typeof window.requestIdleCallback === 'function' ? whenIdle(done) : setTimeout(done, stepGapMs)));

// Answers once both modules are loaded and have run once; the rest is readied in later idle slices.
export async function warmRenderer(): Promise<void> {
  const [katex, realcar] = await Promise.all([loadKatex(), loadHighlighter()]);
  const steps: (() => void)[] = [
    ...(katex ? formulas.map(([tex, bloco]) => () => void renderMath(katex, tex, bloco)) : []),
    ...(realcar ? commonLanguages.map((language) => () => void realcar(sampleCode, language)) : []),
  ];
  if (katex) void loadDocumentFaces(displayKatexFaces).catch(() => {});
  // Once the formula and the language it holds are ready; taken down in the next idle slice.
  let takeDown = () => {};
  steps.push(
    () => {
      takeDown = layOutSampleReply(formulas[0][0], sampleCode, 'python');
    },
    () => takeDown(),
  );
  steps.shift()?.();
  void (async () => {
    for (const step of steps) {
      // A page taken down meanwhile (a test's document) has nothing left to ready.
      if (typeof window === 'undefined') return;
      await idleSlice();
      step();
    }
  })();
}
