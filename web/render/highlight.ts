// Code highlighting: the highlighter chunk loads on the first code block that names a known
// language, and its HTML is turned back into elements (never inserted as markup) and cached.
import { createElement, type ReactNode } from 'react';
import { fifoCache } from '../app/ui/fifo-cache';
import { lazySlot, useLazySlot } from '../app/ui/lazy-slot';

export type RealcarHtml = (code: string, language: string) => string | null;

// Fence info word → highlighter language.
const languageOfWord: Record<string, string> = {};
const languageWords: Record<string, string[]> = {
  bash: ['bash', 'sh', 'shell', 'zsh', 'console'],
  c: ['c', 'h'],
  cpp: ['cpp', 'c++', 'cc', 'hpp'],
  csharp: ['cs', 'csharp', 'c#'],
  css: ['css'],
  diff: ['diff', 'patch'],
  go: ['go', 'golang'],
  java: ['java'],
  javascript: ['js', 'javascript', 'jsx', 'mjs', 'cjs'],
  json: ['json', 'jsonc'],
  kotlin: ['kotlin', 'kt'],
  markdown: ['md', 'markdown'],
  php: ['php'],
  python: ['py', 'python'],
  ruby: ['rb', 'ruby'],
  rust: ['rs', 'rust'],
  sql: ['sql'],
  swift: ['swift'],
  typescript: ['ts', 'typescript', 'tsx'],
  xml: ['html', 'xml', 'svg', 'vue'],
  yaml: ['yaml', 'yml'],
};
for (const [language, words] of Object.entries(languageWords)) for (const word of words) languageOfWord[word] = language;

export function highlightLanguage(info: string): string | null {
  const word = info.trim().toLowerCase().split(/[\s{]/, 1)[0];
  return Object.hasOwn(languageOfWord, word) ? languageOfWord[word] : null;
}

// The languages highlighted at least once: the first use of a language compiles its grammar.
const compiled = new Set<string>();

export const grammarReady = (language: string): boolean => compiled.has(language);

export const highlighterSlot = lazySlot<RealcarHtml>(() =>
  import('./realce-preguicoso').then((m) => (code: string, language: string) => {
    const html = m.realcarHtml(code, language);
    compiled.add(language);
    return html;
  }),
);

export const loadHighlighter = (): Promise<RealcarHtml | null> => highlighterSlot.load();

export const useHighlighter = (needed: boolean): RealcarHtml | null => useLazySlot(highlighterSlot, needed);

const entities: Record<string, string> = {
  '&amp;': '&',
  '&lt;': '<',
  '&gt;': '>',
  '&quot;': '"',
  '&#x27;': "'",
  '&#39;': "'",
};

const decode = (text: string) => text.replace(/&(?:amp|lt|gt|quot|#x27|#39);/g, (entity) => entities[entity]);

const token = /<span class="([\w\s-]*)">|<\/span>|[^<]+|</g;

// The elements of highlighted HTML. Only class-bearing spans are rebuilt as elements; anything
// else, a stray tag included, stays text, so the code cannot inject elements.
export function htmlToElements(html: string): ReactNode[] {
  interface Open {
    className: string;
    children: ReactNode[];
  }
  const stack: Open[] = [{ className: '', children: [] }];
  let key = 0;
  const close = () => {
    const span = stack.pop() as Open;
    stack[stack.length - 1].children.push(
      createElement('span', { key: key++, className: span.className }, ...span.children),
    );
  };
  for (const match of html.matchAll(token)) {
    const [whole, className] = match;
    if (className !== undefined) stack.push({ className, children: [] });
    else if (whole === '</span>') {
      if (stack.length > 1) close();
    } else if (whole === '<') stack[stack.length - 1].children.push('<');
    else stack[stack.length - 1].children.push(decode(whole));
  }
  while (stack.length > 1) close();
  return stack[0].children;
}

const highlightCache = fifoCache<string, ReactNode[] | null>(200);

export function highlightCached(realcar: RealcarHtml, code: string, language: string): ReactNode[] | null {
  const key = `${language}\0${code}`;
  const cached = highlightCache.get(key);
  if (cached !== undefined) return cached;
  const html = realcar(code, language);
  const elements = html === null ? null : htmlToElements(html);
  highlightCache.set(key, elements);
  return elements;
}
