// Typesetting with KaTeX, loaded on first use from its own chunk (with its style sheet, then the
// copy extension), and a cache so that a streaming reply does not typeset the same formula again.
import type { KatexOptions } from 'katex';
import { fifoCache } from '../app/ui/fifo-cache';
import { lazySlot, useLazySlot } from '../app/ui/lazy-slot';

export interface KatexModule {
  renderToString(tex: string, options?: KatexOptions): string;
}

// "\binom{n}{k}" and its variants are written as a C with a left superscript and a subscript.
const binomial = '{}^{#1}C_{#2}';

const baseOptions: KatexOptions = {
  throwOnError: false,
  strict: 'ignore',
  trust: false,
  output: 'htmlAndMathml',
  maxSize: 30,
  maxExpand: 1000,
  errorColor: 'var(--destructive)',
};

const macros = () => ({ '\\binom': binomial, '\\dbinom': binomial, '\\tbinom': binomial });

// The faces nearly every formula sets text in. KaTeX's style sheet hides text until its font has
// arrived (`font-display: block`) and lays it out again then; fetched with the module, they are
// ready before the first formula shows, which then lays out once.
export const commonKatexFaces = ['16px KaTeX_Main', 'italic 16px KaTeX_Math'];

// Big operators and tall delimiters in display formulas are set in KaTeX's size faces.
export const displayKatexFaces = ['16px KaTeX_Size1', '16px KaTeX_Size2'];

export const loadDocumentFaces = (faces: string[]): Promise<unknown> =>
  typeof document !== 'undefined' && document.fonts ? Promise.all(faces.map((face) => document.fonts.load(face))) : Promise.resolve();

export function katexImporter(
  importKatex: () => Promise<KatexModule> = () => import('./katex-preguicoso'),
  importCopyTex: () => Promise<unknown> = () => import('./copy-tex'),
  loadFaces: (faces: string[]) => Promise<unknown> = loadDocumentFaces,
): () => Promise<KatexModule> {
  return async () => {
    const katex = await importKatex();
    // Copying typeset formulas carries their TeX; without the extension they copy as text.
    // A face that fails to load leaves the formula in a fallback font, typeset all the same.
    if (typeof document !== 'undefined') await Promise.all([importCopyTex().catch(() => {}), loadFaces(commonKatexFaces).catch(() => {})]);
    return katex;
  };
}

export const katexSlot = lazySlot(katexImporter());

export const loadKatex = (): Promise<KatexModule | null> => katexSlot.load();

export const useKatex = (): KatexModule | null => useLazySlot(katexSlot);

const mathCache = fifoCache<string, string | null>(500);

// Names a formula as typeset inline or as a display.
export const formulaKey = (tex: string, bloco: boolean) => (bloco ? 'B' : 'I') + tex;

// A formula already typeset: its HTML, null when it failed, undefined when not typeset yet.
export const typesetBefore = (tex: string, bloco: boolean): string | null | undefined => mathCache.get(formulaKey(tex, bloco));

// KaTeX's HTML for a formula, or null when rendering threw. Invalid TeX does not throw under
// these options: it comes back drawn in the error colour, and is cached like any other.
export function renderMath(katex: KatexModule, tex: string, bloco: boolean): string | null {
  const key = formulaKey(tex, bloco);
  const cached = mathCache.get(key);
  if (cached !== undefined) return cached;
  let html: string | null;
  try {
    html = katex.renderToString(tex, { ...baseOptions, displayMode: bloco, macros: macros() });
  } catch {
    html = null;
  }
  mathCache.set(key, html);
  return html;
}
