// Whether an SVG from outside may be drawn as an image. An SVG image runs no script, but its
// drawing can cost without bound: filters, masks, patterns, markers, dashes, nested images, or
// references that multiply elements. Only plain shapes, text, gradients and clipping are taken,
// counted with every reference expanded; anything else is refused. It is parsed by the page's own
// XML parser (the one the engine reads the image with), in UTF-8 only and without a document
// type, so both read the same document.

export const svgBounds = { maxBytes: 1024 * 1024, maxElements: 10_000 };

const svgNamespace = 'http://www.w3.org/2000/svg';
const xhtmlNamespace = 'http://www.w3.org/1999/xhtml';

const drawnElements = new Set([
  'svg', 'g', 'defs', 'symbol', 'use', 'path', 'rect', 'circle', 'ellipse', 'line', 'polyline', 'polygon', 'text', 'tspan',
  'title', 'desc', 'metadata', 'linearGradient', 'radialGradient', 'stop', 'clipPath', 'style',
]);

const styleProperties = new Set([
  'fill', 'fill-opacity', 'fill-rule', 'stroke', 'stroke-width', 'stroke-opacity', 'stroke-linecap', 'stroke-linejoin',
  'stroke-miterlimit', 'stroke-dashoffset', 'opacity', 'color', 'display', 'visibility', 'overflow', 'clip-path', 'clip-rule',
  'stop-color', 'stop-opacity', 'font', 'font-family', 'font-size', 'font-weight', 'font-style', 'font-variant', 'font-stretch',
  'letter-spacing', 'word-spacing', 'text-anchor', 'text-decoration', 'dominant-baseline', 'alignment-baseline',
  'baseline-shift', 'writing-mode', 'direction', 'transform', 'transform-origin', 'transform-box', 'shape-rendering',
  'text-rendering', 'color-interpolation', 'color-rendering', 'vector-effect', 'paint-order', 'enable-background',
  'line-height', 'white-space', 'isolation',
]);

// Attributes that draw through something costly, whatever their value.
const costlyAttributes = new Set(['filter', 'mask', 'marker-start', 'marker-mid', 'marker-end', 'stroke-dasharray']);

class Refused extends Error {}

const refuse = (): never => {
  throw new Refused();
};

// Every url(…) must point inside the document. Read by hand, in one pass: a pattern over text
// of a megabyte can take quadratic time.
function checkReferences(value: string): string[] {
  const targets: string[] = [];
  const lower = value.toLowerCase();
  for (let at = lower.indexOf('url('); at >= 0; at = lower.indexOf('url(', at)) {
    const close = value.indexOf(')', at);
    if (close < 0) refuse();
    const target = value.slice(at + 4, close).trim().replace(/^(['"])(.*)\1$/s, '$2');
    if (!target.startsWith('#')) refuse();
    targets.push(target.slice(1));
    at = close + 1;
  }
  return targets;
}

// Declarations of a style attribute or a rule's block: known properties only, no at-rules, no
// escapes that could spell another name.
function checkDeclarations(text: string): string[] {
  if (/[@\\]/.test(text)) refuse();
  for (const declaration of text.split(';')) {
    if (declaration.trim() === '') continue;
    const colon = declaration.indexOf(':');
    if (colon < 0 || !styleProperties.has(declaration.slice(0, colon).trim().toLowerCase())) refuse();
  }
  return checkReferences(text);
}

// A style sheet: rules of known declarations only, comments closed, braces in pairs.
function checkStyleSheet(text: string): string[] {
  let css = '';
  for (let at = 0; at < text.length; ) {
    const open = text.indexOf('/*', at);
    if (open < 0) {
      css += text.slice(at);
      break;
    }
    const close = text.indexOf('*/', open + 2);
    if (close < 0) refuse();
    css += text.slice(at, open);
    at = close + 2;
  }
  if (/[@\\]/.test(css)) refuse();
  const targets: string[] = [];
  for (let at = 0; ; ) {
    const open = css.indexOf('{', at);
    const close = css.indexOf('}', at);
    if (open < 0 && close < 0) break;
    if (open < 0 || close < open) refuse();
    const block = css.slice(open + 1, close);
    if (block.includes('{')) refuse();
    targets.push(...checkDeclarations(block));
    at = close + 1;
  }
  return targets;
}

// The element's references to others in the document (href, url(#…)).
function referencesOf(element: Element): string[] {
  const targets: string[] = [];
  for (const attribute of [...element.attributes]) {
    const name = attribute.localName.toLowerCase();
    if (costlyAttributes.has(name) && !(name === 'stroke-dasharray' && attribute.value.trim() === 'none')) refuse();
    if (name === 'href') {
      if (!attribute.value.startsWith('#')) refuse();
      targets.push(attribute.value.slice(1));
    } else if (name === 'style') {
      targets.push(...checkDeclarations(attribute.value));
    } else {
      targets.push(...checkReferences(attribute.value));
    }
  }
  if (element.localName === 'style') targets.push(...checkStyleSheet(element.textContent ?? ''));
  return targets;
}

// Elements drawn, each reference counted as a copy of what it points at; refused past the bound
// or on a reference that leads back to itself.
function countElements(root: Element, limit: number): number {
  const document = root.ownerDocument;
  const counted = new Map<Element, number>();
  const counting = new Set<Element>();
  const count = (element: Element): number => {
    const known = counted.get(element);
    if (known !== undefined) return known;
    if (counting.has(element)) refuse();
    counting.add(element);
    if (element.namespaceURI === xhtmlNamespace) refuse();
    if (element.namespaceURI === svgNamespace && !drawnElements.has(element.localName)) refuse();
    let total = 1;
    for (const target of referencesOf(element)) {
      const referenced = document.getElementById(target);
      if (referenced) total += count(referenced);
      if (total > limit) refuse();
    }
    for (const child of [...element.children]) {
      total += count(child);
      if (total > limit) refuse();
    }
    counting.delete(element);
    counted.set(element, total);
    return total;
  };
  return count(root);
}

export type ParseSvg = (text: string) => Document;

const parseWithPage: ParseSvg = (text) => new DOMParser().parseFromString(text, 'image/svg+xml');

// True when the bytes are an SVG that may be drawn.
export function isDrawableSvg(bytes: Uint8Array, parse: ParseSvg = parseWithPage): boolean {
  if (bytes.length > svgBounds.maxBytes) return false;
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: false }).decode(bytes);
  } catch {
    return false;
  }
  // No document type (entities), no style sheet by address, no other declared encoding.
  if (/<!DOCTYPE|<!ENTITY|<\?xml-stylesheet/i.test(text)) return false;
  const declaration = /^\s*<\?xml([^>]*)\?>/.exec(text);
  const encoding = declaration && /encoding\s*=\s*["']([^"']*)["']/.exec(declaration[1]);
  if (encoding && encoding[1].toLowerCase() !== 'utf-8') return false;
  try {
    const document = parse(text);
    const root = document.documentElement;
    if (!root || root.localName !== 'svg' || root.namespaceURI !== svgNamespace) return false;
    if (document.getElementsByTagNameNS('*', 'parsererror').length > 0) return false;
    countElements(root, svgBounds.maxElements);
    return true;
  } catch {
    return false;
  }
}

// Bytes that may be an SVG: markup after an optional byte-order mark and blank space.
export const looksLikeSvg = (bytes: Uint8Array) => /^(\xEF\xBB\xBF)?\s*</.test(String.fromCharCode(...bytes.subarray(0, 64)));
