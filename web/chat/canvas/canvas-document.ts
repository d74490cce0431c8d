// A reply opened in the canvas as a document: code when the reply is essentially one fenced
// block, markdown otherwise; what its preview page is; and the file it downloads as.

export interface CanvasDocument {
  id: number;
  title: string;
  kind: 'code' | 'markdown';
  // Code documents only: the fence's language, or "text".
  language?: string;
  versions: string[];
  current: number;
}

const singleFence = /^```([A-Za-z0-9_+-]*)\n([\s\S]*)```$/;
const fenceLine = /(^|\n)```/;

export function canvasDocFromText(id: number, text: string, title: string): CanvasDocument {
  const trimmed = text.trim();
  const fence = singleFence.exec(trimmed);
  // A fence line inside the code means more than one block.
  if (fence && !fenceLine.test(fence[2]) && fence[2].length > text.length * 0.6) {
    return { id, title, kind: 'code', language: fence[1] || 'text', versions: [fence[2].replace(/\n$/, '')], current: 0 };
  }
  return { id, title, kind: 'markdown', versions: [trimmed], current: 0 };
}

const svgPageHead =
  '<!doctype html><meta charset="utf-8"><style>' +
  'html,body{margin:0;height:100%}' +
  'body{display:grid;place-items:center;padding:16px;box-sizing:border-box}' +
  'svg{max-width:100%;max-height:100%}' +
  '</style>';

// The page a code document previews as, or null when its language has no preview.
export function previewDocument(language: string, text: string): string | null {
  if (!/\S/.test(text)) return null;
  const lang = language.toLowerCase();
  if (lang === 'svg' || (lang === 'xml' && /<svg[\s>]/i.test(text))) return svgPageHead + text;
  if (lang === 'html' || lang === 'htm') return text;
  return null;
}

const extensions: Record<string, string> = {
  javascript: 'js',
  js: 'js',
  typescript: 'ts',
  ts: 'ts',
  tsx: 'tsx',
  jsx: 'jsx',
  python: 'py',
  py: 'py',
  rust: 'rs',
  go: 'go',
  java: 'java',
  c: 'c',
  cpp: 'cpp',
  csharp: 'cs',
  ruby: 'rb',
  php: 'php',
  swift: 'swift',
  kotlin: 'kt',
  sql: 'sql',
  bash: 'sh',
  sh: 'sh',
  shell: 'sh',
  json: 'json',
  yaml: 'yaml',
  html: 'html',
  css: 'css',
};

export function extensionFor(doc: Pick<CanvasDocument, 'kind' | 'language'>): string {
  if (doc.kind === 'markdown') return 'md';
  return Object.hasOwn(extensions, doc.language ?? '') ? extensions[doc.language as string] : 'txt';
}

// The file a document downloads as: its title with letters (of any script), digits, blanks,
// "_" and "-" kept, and the extension of its kind.
export function downloadName(title: string, doc: Pick<CanvasDocument, 'kind' | 'language'>): string {
  const base = (title || 'canvas').replace(/[^\p{L}\p{M}\p{N}\p{Zs}_-]/gu, '').trim() || 'canvas';
  return `${base}.${extensionFor(doc)}`;
}
