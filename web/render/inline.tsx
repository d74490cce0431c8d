// The inline grammar of messages: maths, escapes, code spans, emphasis, links, bare addresses and
// citation markers. Every node is built as an element or a text string; nothing of the text is
// ever inserted as markup.
import { createElement, type ReactNode } from 'react';
import { backtickRun, mathSpans, type MathSpan } from './math-spans';
import { MathView } from './MathView';
import { safeHref } from './safe-href';

// Emphasis and link labels nest; from this depth on their text is plain.
const maxDepth = 4;
const escapable = new Set('\\`*_~[]()#+-.!|<>$');
const isWordChar = (ch: string | undefined) => ch !== undefined && /[\p{L}\p{N}_]/u.test(ch);
const isWhite = (ch: string | undefined) => ch === undefined || /\s/.test(ch);

interface Walk {
  text: string;
  spans: MathSpan[];
  depth: number;
  nodes: ReactNode[];
  run: string;
  key: number;
}

function insideMath(walk: Walk, index: number): boolean {
  return walk.spans.some((span) => index >= span.inicio && index < span.fim);
}

function flush(walk: Walk): void {
  if (walk.run !== '') walk.nodes.push(walk.run);
  walk.run = '';
}

function push(walk: Walk, element: ReactNode): void {
  flush(walk);
  walk.nodes.push(element);
}

// The closing marker of an emphasis: after a non-white character, outside maths and, for the
// underscore forms, not followed by a word character.
function closingMarker(walk: Walk, marker: string, from: number): number {
  const { text } = walk;
  for (let at = text.indexOf(marker, from); at !== -1; at = text.indexOf(marker, at + 1)) {
    if (isWhite(text[at - 1]) || insideMath(walk, at)) continue;
    if (marker[0] === '_' && isWordChar(text[at + marker.length])) continue;
    return at;
  }
  return -1;
}

type Emphasis = { marker: string; wrap: (children: ReactNode[], key: number) => ReactNode };

const emphases: Emphasis[] = [
  {
    marker: '***',
    wrap: (children, key) => createElement('strong', { key }, createElement('em', null, ...children)),
  },
  { marker: '**', wrap: (children, key) => createElement('strong', { key }, ...children) },
  { marker: '__', wrap: (children, key) => createElement('strong', { key }, ...children) },
  { marker: '~~', wrap: (children, key) => createElement('del', { key, className: 'vb-del' }, ...children) },
  { marker: '*', wrap: (children, key) => createElement('em', { key }, ...children) },
  { marker: '_', wrap: (children, key) => createElement('em', { key }, ...children) },
];

function tryEmphasis(walk: Walk, i: number): number {
  const { text } = walk;
  for (const { marker, wrap } of emphases) {
    if (!text.startsWith(marker, i)) continue;
    const next = text[i + marker.length];
    if (isWhite(next)) continue;
    if (marker.length === 1 && next === marker) continue;
    if (marker[0] === '_' && isWordChar(text[i - 1])) continue;
    const close = closingMarker(walk, marker, i + marker.length);
    if (close === -1) continue;
    const inner = renderInline(text.slice(i + marker.length, close), walk.depth + 1);
    push(walk, wrap(inner, walk.key++));
    return close + marker.length;
  }
  return -1;
}

function tryCode(walk: Walk, i: number): number {
  const { text } = walk;
  let count = 1;
  while (text[i + count] === '`') count++;
  const close = backtickRun(text, i + count, count);
  if (close === -1) return -1;
  let code = text.slice(i + count, close);
  if (count > 1) code = code.replace(/^ (?=\S)/, '').replace(/(?<=\S) $/, '');
  push(walk, createElement('code', { key: walk.key++, className: 'vb-code-inline' }, code));
  return close + count;
}

function link(walk: Walk, href: string | null, label: ReactNode[]): void {
  const key = walk.key++;
  push(
    walk,
    href === null
      ? createElement('span', { key }, ...label)
      : createElement(
          'a',
          { key, href, target: '_blank', rel: 'noopener noreferrer nofollow', className: 'vb-link' },
          ...label,
        ),
  );
}

function tryBracket(walk: Walk, i: number): number {
  const { text } = walk;
  let close = text.indexOf(']', i + 1);
  while (close !== -1 && insideMath(walk, close)) close = text.indexOf(']', close + 1);
  if (close !== -1 && text[close + 1] === '(') {
    const end = text.indexOf(')', close + 2);
    if (end !== -1) {
      const address = text.slice(close + 2, end).replace(/\s+(?:"[^"]*"|'[^']*')\s*$/, '');
      link(walk, safeHref(address), renderInline(text.slice(i + 1, close), walk.depth + 1));
      return end + 1;
    }
  }
  const citation = /^\[(\d{1,2})\]/.exec(text.slice(i, i + 4));
  if (citation && !isWordChar(text[i - 1]) && text[i + citation[0].length] !== '(') {
    push(walk, createElement('sup', { key: walk.key++, className: 'vb-cita' }, citation[1]));
    return i + citation[0].length;
  }
  return -1;
}

function tryBareAddress(walk: Walk, i: number): number {
  const { text } = walk;
  if (isWordChar(text[i - 1])) return -1;
  const match = /^(<?)(https?:\/\/[^\s<>]+)/.exec(text.slice(i, i + 2048));
  if (!match) return -1;
  let address = match[2];
  let end = i + match[0].length;
  if (match[1] === '<') {
    if (text[end] === '>') end++;
  } else {
    for (let before = ''; before !== address; ) {
      before = address;
      address = address.replace(/[.,;:!?'"]+$/, '');
      if (address.endsWith(')') && !address.includes('(')) address = address.slice(0, -1);
    }
    end = i + address.length;
  }
  if (!/^https?:\/\/\S/.test(address)) return -1;
  const href = safeHref(address);
  if (href === null) return -1;
  link(walk, href, [address]);
  return end;
}

function step(walk: Walk, i: number, spanAt: Map<number, MathSpan>): number {
  const { text } = walk;
  const ch = text[i];
  const span = spanAt.get(i);
  if (span) {
    push(walk, createElement(MathView, { key: walk.key++, tex: span.tex, bloco: span.bloco }));
    return span.fim;
  }
  switch (ch) {
    case '\\':
      if (i + 1 < text.length && escapable.has(text[i + 1])) {
        walk.run += text[i + 1];
        return i + 2;
      }
      return -1;
    case '`':
      return tryCode(walk, i);
    case '*':
    case '_':
    case '~':
      return tryEmphasis(walk, i);
    case '[':
      return tryBracket(walk, i);
    case 'h':
    case '<':
      return tryBareAddress(walk, i);
    default:
      return -1;
  }
}

const special = /[\\`*_~[h<]/g;

export function renderInline(text: string, depth = 0): ReactNode[] {
  if (depth >= maxDepth) return text === '' ? [] : [text];
  const spans = mathSpans(text);
  const spanAt = new Map(spans.map((span) => [span.inicio, span]));
  const walk: Walk = { text, spans, depth, nodes: [], run: '', key: 0 };
  let i = 0;
  while (i < text.length) {
    const next = step(walk, i, spanAt);
    if (next !== -1) {
      i = next;
      continue;
    }
    walk.run += text[i];
    i++;
    // Copy the plain stretch up to the next character that can start something in one go.
    if (spans.length === 0) {
      special.lastIndex = i;
      const found = special.exec(text);
      const stop = found ? found.index : text.length;
      walk.run += text.slice(i, stop);
      i = stop;
    }
  }
  flush(walk);
  return walk.nodes;
}

export function InlineText({ texto }: { texto: string }) {
  return <>{renderInline(texto)}</>;
}
