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

export function katexImporter(
  importKatex: () => Promise<KatexModule> = () => import('./katex-preguicoso'),
  importCopyTex: () => Promise<unknown> = () => import('./copy-tex'),
): () => Promise<KatexModule> {
  return async () => {
    const katex = await importKatex();
    // Copying typeset formulas carries their TeX; without the extension they copy as text.
    if (typeof document !== 'undefined') await importCopyTex().catch(() => {});
    return katex;
  };
}

export const katexSlot = lazySlot(katexImporter());

export const loadKatex = (): Promise<KatexModule | null> => katexSlot.load();

export const useKatex = (): KatexModule | null => useLazySlot(katexSlot);

const mathCache = fifoCache<string, string | null>(500);

// KaTeX's HTML for a formula, or null when rendering threw. Invalid TeX does not throw under
// these options: it comes back drawn in the error colour, and is cached like any other.
export function renderMath(katex: KatexModule, tex: string, bloco: boolean): string | null {
  const key = (bloco ? 'B' : 'I') + tex;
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
