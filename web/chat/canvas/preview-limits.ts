// The preview frame has no scripts, but it runs in the app's own web process: whatever its page
// costs to lay out and draw holds up the whole app. So a page is read first, in an inert document
// (parsed as the frame will parse it, nothing drawn), and previews only when its cost is bounded:
// its size, the elements the engine would draw, their nesting, and the filters it would compute.
// What cannot be bounded is refused. The page also forbids itself every load (images, media,
// fonts, frames), whose decoding no reading of the page can bound.

export interface PreviewLimits {
  characters: number;
  drawn: number;
  depth: number;
  primitives: number;
}

export const previewLimits: PreviewLimits = {
  // Characters of the page, checked before anything parses it.
  characters: 2_000_000,
  // Elements drawn, each <use>, marker, mask, clip path and pattern counted where it may be drawn.
  drawn: 100_000,
  depth: 100,
  primitives: 100,
};

export type BoundedPreview = { page: string } | { refused: string };

const svgNamespace = 'http://www.w3.org/2000/svg';
const xlinkNamespace = 'http://www.w3.org/1999/xlink';

const loadsForbidden = `<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">`;
// What may come before the doctype without changing how the page is laid out.
const prelude = /^\uFEFF?(?:\s|<!--[\s\S]*?-->)*<!doctype[^>]*>/i;

// The page with the policy first after its doctype (before it, the page would lose its mode).
export function withoutLoads(page: string): string {
  const doctype = prelude.exec(page)?.[0] ?? '';
  return doctype + loadsForbidden + page.slice(doctype.length);
}

// SVG numbers and lists of them, as attribute values; null for anything else.
const svgNumber = /^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$/;
function numberList(value: string): number[] | null {
  const items = value.trim().split(/[\s,]+/);
  return items.every((item) => svgNumber.test(item)) ? items.map(Number) : null;
}

// Whether an attribute, when present, is a list of numbers each at most `limit` in size.
function within(element: Element, name: string, limit: number, integer = false): boolean {
  const value = element.getAttribute(name);
  if (value === null) return true;
  const numbers = numberList(value);
  return numbers !== null && numbers.every((n) => Math.abs(n) <= limit && (!integer || Number.isInteger(n)));
}

const bounded = () => true;
// Parts of primitives: transfer functions, merge inputs, light sources.
const primitiveParts = ['feFuncR', 'feFuncG', 'feFuncB', 'feFuncA', 'feMergeNode', 'feDistantLight', 'fePointLight', 'feSpotLight'];
// Filter primitives whose cost for each pixel is bounded, with the bound on their parameters;
// every other filter element (feImage, which draws images or other elements, among them) refuses.
const filterElements: Record<string, (element: Element) => boolean> = {
  feTurbulence: (element) => within(element, 'numOctaves', 4, true),
  feConvolveMatrix: (element) => within(element, 'order', 5, true),
  feMorphology: (element) => within(element, 'radius', 10),
  feGaussianBlur: (element) => within(element, 'stdDeviation', 50),
  feDropShadow: (element) => within(element, 'stdDeviation', 50),
  ...Object.fromEntries(
    ['feBlend', 'feColorMatrix', 'feComponentTransfer', 'feComposite', 'feDiffuseLighting', 'feDisplacementMap', 'feFlood', 'feMerge', 'feOffset', 'feSpecularLighting', 'feTile'].map((name) => [name, bounded]),
  ),
  ...Object.fromEntries(primitiveParts.map((name) => [name, bounded])),
};

// A filter's region, or a primitive's, in plain numbers or percentages only: as a fraction of the
// shape's box (the default for a filter) at most ten boxes, in user units at most 10,000.
function regionBounded(element: Element, units: string | null | undefined, boxByDefault: boolean): boolean {
  const box = units == null ? boxByDefault : units.trim() === 'objectBoundingBox';
  return ['x', 'y', 'width', 'height'].every((name) => {
    const value = element.getAttribute(name)?.trim();
    if (value === undefined) return true;
    if (value.endsWith('%')) return svgNumber.test(value.slice(0, -1)) && Math.abs(Number(value.slice(0, -1))) <= 1000;
    return svgNumber.test(value) && Math.abs(Number(value)) <= (box ? 10 : 10_000);
  });
}

// CSS effects computed over an element's whole area: a few functions or shadows each, with
// small radii, or none at all. Values are read as the engine parses them (style attributes and
// style sheets alike); what a variable stands for is not known here, so a variable refuses.
const effectProperties = ['filter', '-webkit-filter', 'backdrop-filter', '-webkit-backdrop-filter', 'box-shadow', 'text-shadow'];
const lengthLimits: Record<string, number> = { px: 100, em: 6, rem: 6 };
const harmlessUnits = new Set(['', '%', 'deg', 'grad', 'rad', 'turn']);

export function effectBounded(value: string): boolean {
  if (value === '' || value === 'none') return true;
  if (/\b(?:var|env|attr)\(/i.test(value)) return false;
  const urls = value.match(/url\([^)]*\)/gi) ?? [];
  if (urls.some((url) => !/^url\(\s*["']?#/i.test(url))) return false;
  const rest = value.replace(/url\([^)]*\)/gi, '').replace(/#[0-9a-f]+\b/gi, '');
  if ((rest.match(/[a-z-]+\(/gi) ?? []).filter((name) => !/^(?:rgba?|hsla?|hwb|lab|lch|oklab|oklch|color)\($/i.test(name)).length + urls.length > 4) return false;
  // Shadows are separated by the commas outside parentheses.
  if (rest.replace(/\([^()]*\)/g, '').split(',').length > 4) return false;
  for (const [, number, unit] of rest.matchAll(/(-?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)([a-z%]*)/gi)) {
    const lowered = unit.toLowerCase();
    if (Object.hasOwn(lengthLimits, lowered) ? Math.abs(Number(number)) > lengthLimits[lowered] : !harmlessUnits.has(lowered)) return false;
  }
  return true;
}

function declarationsBounded(style: CSSStyleDeclaration | undefined): boolean {
  return !style || effectProperties.every((property) => effectBounded(style.getPropertyValue(property)));
}

function rulesBounded(rules: CSSRuleList): boolean {
  for (const rule of rules) {
    if (!declarationsBounded((rule as CSSStyleRule).style)) return false;
    const nested = (rule as CSSGroupingRule).cssRules;
    if (nested && !rulesBounded(nested)) return false;
  }
  return true;
}

// A style element's sheet, parsed by the engine apart from any page.
function sheetBounded(text: string): boolean {
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(text);
  return rulesBounded(sheet.cssRules);
}

const animations = new Set(['animate', 'set', 'animateTransform', 'animateMotion', 'animateColor']);
// Things drawn again at each place that refers to them.
const drawnPerReference = new Set(['mask', 'clipPath', 'pattern']);
const shapesWithVertices = new Set(['path', 'polyline', 'polygon', 'line']);

const href = (element: Element) => element.getAttribute('href') ?? element.getAttributeNS(xlinkNamespace, 'href');

// Every element of the page, those inside templates too (a template may become a shadow tree).
function* allElements(root: ParentNode): Generator<Element> {
  for (const element of root.querySelectorAll('*')) {
    yield element;
    if (element instanceof HTMLTemplateElement) yield* allElements(element.content);
  }
}

function depthOf(root: Element): number {
  let deepest = 0;
  const stack: [Element, number][] = [[root, 1]];
  while (stack.length > 0) {
    const [element, depth] = stack.pop()!;
    if (depth > deepest) deepest = depth;
    for (let child = element.firstElementChild; child; child = child.nextElementSibling) stack.push([child, depth + 1]);
  }
  return deepest;
}

// The elements drawn for `element` and what it holds, each <use> drawing its target again; null
// when a <use> names no element of the page or leads back to itself.
function drawnSize(element: Element, sizes: Map<Element, number | null>): number | null {
  if (sizes.has(element)) return sizes.get(element)!;
  sizes.set(element, null);
  let size = 1;
  if (element.namespaceURI === svgNamespace && element.localName === 'use') {
    const target = useTarget(element);
    const targetSize = target && drawnSize(target, sizes);
    if (targetSize === null) return null;
    size += targetSize;
  }
  for (let child = element.firstElementChild; child; child = child.nextElementSibling) {
    const childSize = drawnSize(child, sizes);
    if (childSize === null) return null;
    size += childSize;
  }
  sizes.set(element, size);
  return size;
}

function useTarget(use: Element): Element | null {
  const reference = href(use)?.trim();
  if (!reference?.startsWith('#')) return null;
  return use.ownerDocument.getElementById(reference.slice(1));
}

const grouped = (n: number) => String(n).replace(/\B(?=(\d{3})+$)/g, ' ');

// Why the page may not preview, in the words of the notice, or null when it may.
function refusalOf(doc: Document, limits: PreviewLimits): string | null {
  const elements = [...allElements(doc)];
  if (elements.length > limits.drawn) return `tem mais de ${grouped(limits.drawn)} elementos`;
  if (depthOf(doc.documentElement) > limits.depth) return `tem elementos aninhados em mais de ${limits.depth} níveis`;

  for (const element of elements) {
    if (!declarationsBounded((element as HTMLElement).style)) return 'usa efeitos CSS de custo sem limite';
    if (element.localName === 'style' && !sheetBounded(element.textContent ?? '')) return 'usa efeitos CSS de custo sem limite';
    const attribute = element.namespaceURI === svgNamespace ? element.getAttribute('filter') : null;
    if (attribute !== null && !effectBounded(attribute)) return 'usa efeitos CSS de custo sem limite';
  }

  let primitives = 0;
  let vertexNumbers = 0;
  const perReference: Element[] = [];
  const markers: Element[] = [];
  for (const element of elements) {
    if (element.namespaceURI !== svgNamespace) continue;
    const name = element.localName;
    if (name === 'filter') {
      if (!regionBounded(element, element.getAttribute('filterUnits'), true)) return 'tem um filtro de área grande demais';
    } else if (name.startsWith('fe')) {
      const check = Object.hasOwn(filterElements, name) ? filterElements[name] : null;
      if (!check || !check(element)) return `tem um filtro ${name} de custo sem limite`;
      if (!primitiveParts.includes(name) && (++primitives > limits.primitives || !regionBounded(element, element.closest('filter')?.getAttribute('primitiveUnits'), false))) return 'tem filtros pesados demais';
    } else if (animations.has(name)) {
      // An animation could lift a filter's parameters past their bounds after this reading.
      const target = href(element) === null ? element.parentElement : useTarget(element);
      if (!target || target.closest('filter')) return 'anima um filtro';
    } else if (drawnPerReference.has(name)) {
      perReference.push(element);
    } else if (name === 'marker') {
      markers.push(element);
    } else if (shapesWithVertices.has(name)) {
      vertexNumbers += (element.getAttribute('d') ?? element.getAttribute('points') ?? '').split(/[^\d.eE+-]+/).length + 2;
    }
  }

  // Any element may refer to a mask, a clip path or a pattern, and a marker is drawn at each
  // vertex of a shape, through a style sheet as much as through an attribute: counted at most.
  const sizes = new Map<Element, number | null>();
  const total = (list: Element[]) => {
    let sum = 0;
    for (const element of list) {
      const size = drawnSize(element, sizes);
      if (size === null) return null;
      sum += size;
    }
    return sum;
  };
  const page = drawnSize(doc.documentElement, sizes);
  const referenced = total(perReference);
  const marked = total(markers);
  if (page === null || referenced === null || marked === null) return 'usa uma referência que não se consegue seguir';
  const drawn = page + elements.length * referenced + vertexNumbers * marked;
  if (drawn > limits.drawn) return `desenharia mais de ${grouped(limits.drawn)} elementos`;
  return null;
}

// The page as the frame may show it, or why it may not.
export function boundedPreview(page: string, limits = previewLimits): BoundedPreview {
  if (page.length > limits.characters) return { refused: `tem mais de ${Math.round(limits.characters / 1e6)} MB` };
  const guarded = withoutLoads(page);
  let refused: string | null;
  try {
    refused = refusalOf(new DOMParser().parseFromString(guarded, 'text/html'), limits);
  } catch {
    // A reading that fails (a tree deeper than the stack) does not vouch for the page.
    refused = 'não se deixa ler por inteiro';
  }
  return refused === null ? { page: guarded } : { refused };
}

// The notice shown in the preview's place.
export function refusalNotice(reason: string): string {
  return `Este documento ${reason}: pré-visualizá-lo podia bloquear a aplicação. Vê-o em Código ou transfere-o.`;
}
