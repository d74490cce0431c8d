// The inline grammar of messages: maths, escapes, code spans, emphasis, links, bare addresses and
// citation markers. Every node is built as an element or a text string; nothing of the text is
// ever inserted as markup. The walk only moves forward, so each look-ahead for a closer (of an
// emphasis, a bracket, a parenthesis) is a forward search: a text full of openers without
// partners is read in one pass.
import { createElement, type ReactNode } from 'react';
import { BacktickRuns, mathSpans, spanHolding, type MathSpan } from './math-spans';
import { forwardSearch } from './forward-search';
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
  ticks: BacktickRuns | null;
  // For each kind of closer, its remembered look-ahead.
  closers: Map<string, (from: number) => number>;
}

const insideMath = (walk: Walk, index: number) => spanHolding(walk.spans, index) !== null;

// The first closer of a kind at or after `from`, found by `find`.
function nextCloser(walk: Walk, kind: string, from: number, find: (from: number) => number): number {
  let search = walk.closers.get(kind);
  if (!search) walk.closers.set(kind, (search = forwardSearch(find)));
  return search(from);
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
  return nextCloser(walk, marker, from, (start) => {
    for (let at = text.indexOf(marker, start); at !== -1; at = text.indexOf(marker, at + 1)) {
      if (isWhite(text[at - 1]) || insideMath(walk, at)) continue;
      if (marker[0] === '_' && isWordChar(text[at + marker.length])) continue;
      return at;
    }
    return -1;
  });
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
  walk.ticks ??= new BacktickRuns(text);
  const count = walk.ticks.lengthFrom(i);
  const close = walk.ticks.partner(i + count, count);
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

// A link's address without a trailing quoted title ('/x "título"'): blanks, a quote, text without
// that quote, the same quote, and optional blanks at the end. Read from the end, in one pass.
function withoutTitle(address: string): string {
  const end = address.trimEnd();
  const quote = end[end.length - 1];
  if (end.length < 2 || (quote !== '"' && quote !== "'")) return address;
  const open = end.lastIndexOf(quote, end.length - 2);
  if (open < 1 || !isWhite(end[open - 1])) return address;
  let start = open - 1;
  while (start > 0 && isWhite(end[start - 1])) start--;
  return address.slice(0, start);
}

function tryBracket(walk: Walk, i: number): number {
  const { text } = walk;
  const close = nextCloser(walk, ']', i + 1, (start) => {
    let at = text.indexOf(']', start);
    while (at !== -1 && insideMath(walk, at)) at = text.indexOf(']', at + 1);
    return at;
  });
  if (close !== -1 && text[close + 1] === '(') {
    const end = nextCloser(walk, ')', close + 2, (start) => text.indexOf(')', start));
    if (end !== -1) {
      const address = withoutTitle(text.slice(close + 2, end));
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
    // Trailing punctuation goes, and so does a trailing ")" when the address holds no "(" (none
    // is ever dropped, so that holds throughout): one pass from the end.
    const opens = address.includes('(');
    let length = address.length;
    while (length > 0 && (`.,;:!?'"`.includes(address[length - 1]) || (address[length - 1] === ')' && !opens))) length--;
    address = address.slice(0, length);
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
  const walk: Walk = { text, spans, depth, nodes: [], run: '', key: 0, ticks: null, closers: new Map() };
  let i = 0;
  let nextSpan = 0;
  // Asked at every plain character: remembered, so a long text with no special character after
  // its many formulas is searched once, not once per formula.
  const nextSpecial = forwardSearch((from) => {
    special.lastIndex = from;
    return special.exec(text)?.index ?? -1;
  });
  while (i < text.length) {
    const next = step(walk, i, spanAt);
    if (next !== -1) {
      i = next;
      continue;
    }
    walk.run += text[i];
    i++;
    // Copy the plain stretch up to the next character or maths span that can start something in
    // one go.
    while (nextSpan < spans.length && spans[nextSpan].inicio < i) nextSpan++;
    const found = nextSpecial(i);
    const stop = Math.min(found === -1 ? text.length : found, spans[nextSpan]?.inicio ?? text.length);
    walk.run += text.slice(i, stop);
    i = stop;
  }
  flush(walk);
  return walk.nodes;
}

export function InlineText({ texto }: { texto: string }) {
  return <>{renderInline(texto)}</>;
}
