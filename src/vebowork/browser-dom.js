'use strict';
// The page script of the task browser. Every call evaluates this whole text afresh inside an
// arrow function and then calls _veboworkJSON(action, expected, target, value), so nothing
// of it outlives the call. It reads the page into a bounded Observation (address, title,
// visible text nearest the window first, the interactive elements nearest the window with a
// key each, their forms, payment signs, withheld secret fields, a fingerprint) and carries
// out an approved click or fill only on the page and element the user saw.

const MAX = {
  elements: 120,
  candidates: 2500,
  text: 14000,
  textNodes: 20000,
  label: 160,
  href: 600,
  forms: 8,
  fields: 20,
  fieldValue: 200,
};
const CUT = { url: 2000, title: 300, role: 30, type: 30, name: 80, materialValue: 2000, materialControls: 200 };
const MASK_LIMIT = 60;
const ANSWER_LIMIT = 200000;
const NEAR_LEVELS = 8;

const TEXT = {
  unsupported: 'Ação não suportada.',
  failed: 'Não foi possível ler ou atuar nesta página.',
  tooLarge: 'A página é demasiado grande para ler.',
  offScreen: 'Coordenadas fora do ecrã.',
  pageChanged: 'A página mudou. Lê-a novamente antes de agir.',
  noElement: 'Elemento indisponível.',
  elementChanged: 'O elemento mudou. Lê a página novamente antes de agir.',
  payment: 'Esta página tem um formulário de pagamento. O VeboWork não clica nem paga aqui; termina tu esse passo.',
  sensitive: 'Conclui este formulário sensível manualmente no browser.',
  manual: 'Este campo requer intervenção manual.',
};

// Card processors, wallets, pay-later services and Iberian gateways; a page on one of these
// hosts, or showing a frame from one, takes payments.
const PAYMENT_HOSTS = [
  'stripe.com', 'stripe.network', 'paypal.com', 'paypalobjects.com', 'braintreegateway.com',
  'braintree-api.com', 'adyen.com', 'checkout.com', 'squareup.com', 'pay.google.com',
  'apple-pay-gateway.apple.com', 'klarna.com', 'afterpay.com', 'affirm.com', 'clearpay.com',
  'worldpay.com', 'authorize.net', 'mollie.com', 'sibs.pt', 'easypay.pt', 'ifthenpay.com',
  'eupago.pt', 'redsys.es',
];

const CANDIDATES = 'a[href],button,input,textarea,select,summary,[role=button],[role=link],[role=tab],' +
  '[role=menuitem],[role=checkbox],[role=radio],[role=switch],[role=option]';
const HIT_TARGETS = CANDIDATES + ',label,iframe,[contenteditable=""],[contenteditable="true"]';
const TEXT_SKIP_TAGS = new Set(['script', 'style', 'noscript', 'template', 'textarea', 'select', 'option']);
const NOT_FIELD_INPUTS = new Set(['submit', 'button', 'reset', 'image']);
const SECRET_TYPES = new Set(['password', 'hidden', 'file']);
const FILL_TYPES = new Set(['text', 'search', 'email', 'url', 'tel', 'number', '']);
const SECRET_WORD = /^(cc-[a-z-]+|one-time-code|current-password|new-password|transaction-amount)$/;
const CARD_WORD = /^cc-(number|csc|exp)/;
const SECRET_NAME = new RegExp(
  'password|passwd|passcode|palavra.?passe|senha|secret|segredo|token|otp|one.?time|2fa|mfa|totp|' +
  'verification.?code|security.?code|' +
  'c[oó]digo.?(de.?)?(seguran[cç]a|verifica[cç][aã]o|acesso|sms|autoriza[cç][aã]o)|(^|[^a-z])pin([^a-z]|$)|' +
  'cvv|cvc|csc|cc.?(num|number|exp|csc|name)|card.?(num|number|no|holder)|cardnumber|' +
  'n[uú]m(ero)?.?(do.?)?cart[aã]o|cart[aã]o.?(de.?)?(cr[eé]dito|d[eé]bito)|credit.?card|' +
  'expir(y|ation|a[cç][aã]o)|validade|(^|[^a-z])(iban|nib|swift|bic)([^a-z]|$)|account.?number|' +
  'routing.?number|sort.?code|(^|[^a-z])ssn([^a-z]|$)',
  'i');

// ---- Built-ins -------------------------------------------------------------------------
// Reads go through the built-in prototypes, never the objects' own properties: a form
// with an input named "action" or an image named "body" must not stand in for them.

function accessor(proto, name) {
  for (let p = proto; p; p = Object.getPrototypeOf(p)) {
    const d = Object.getOwnPropertyDescriptor(p, name);
    if (d) return d.get;
  }
  return undefined;
}

// A property read through the object's prototype chain, skipping its own properties.
function read(obj, name) {
  for (let p = Object.getPrototypeOf(obj); p; p = Object.getPrototypeOf(p)) {
    const d = Object.getOwnPropertyDescriptor(p, name);
    if (d) return d.get ? d.get.call(obj) : d.value;
  }
  return undefined;
}

const EP = Element.prototype;
const DP = Document.prototype;
const NP = Node.prototype;
const FP = HTMLFormElement.prototype;
const fn = {
  getAttribute: EP.getAttribute,
  hasAttribute: EP.hasAttribute,
  setAttribute: EP.setAttribute,
  getClientRects: EP.getClientRects,
  getBoundingClientRect: EP.getBoundingClientRect,
  querySelector: EP.querySelector,
  matches: EP.matches,
  closest: EP.closest,
  checkVisibility: EP.checkVisibility,
  querySelectorAll: DP.querySelectorAll,
  createTreeWalker: DP.createTreeWalker,
  getElementById: DP.getElementById,
  elementFromPoint: DP.elementFromPoint,
  nextNode: TreeWalker.prototype.nextNode,
  click: HTMLElement.prototype.click,
  dispatchEvent: EventTarget.prototype.dispatchEvent,
  encode: TextEncoder.prototype.encode,
};
const get = {
  tagName: accessor(EP, 'tagName'),
  shadowRoot: accessor(EP, 'shadowRoot'),
  parentElement: accessor(NP, 'parentElement'),
  textContent: accessor(NP, 'textContent'),
  nodeValue: accessor(NP, 'nodeValue'),
  baseURI: accessor(NP, 'baseURI'),
  innerText: accessor(HTMLElement.prototype, 'innerText'),
  isContentEditable: accessor(HTMLElement.prototype, 'isContentEditable'),
  url: accessor(DP, 'URL'),
  title: accessor(DP, 'title'),
  body: accessor(DP, 'body'),
  documentElement: accessor(DP, 'documentElement'),
  activeElement: accessor(DP, 'activeElement'),
  formElements: accessor(FP, 'elements'),
  formAction: accessor(FP, 'action'),
  formMethod: accessor(FP, 'method'),
};
const encoder = new TextEncoder();

const attr = (el, name) => fn.getAttribute.call(el, name);
const hasAttr = (el, name) => fn.hasAttribute.call(el, name);
const tagOf = (el) => String(get.tagName.call(el)).toLowerCase();
const parentOf = (node) => get.parentElement.call(node);
const listOf = (collection) => {
  const out = [];
  for (let i = 0; i < collection.length; i++) out.push(collection[i]);
  return out;
};

// ---- Text rules ------------------------------------------------------------------------

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

const str = (v) => (v === null || v === undefined ? '' : String(v));
const lower = (v) => str(v).toLowerCase();
const normalised = (v) => lower(v).replace(/[^\p{L}\p{N}]/gu, '');

// The first n UTF-16 units, one fewer when the cut would split a surrogate pair.
function firstUnits(s, n) {
  if (s.length <= n) return s;
  const last = s.charCodeAt(n - 1);
  return s.slice(0, last >= 0xd800 && last <= 0xdbff ? n - 1 : n);
}

// Lone surrogates become U+FFFD so that every answer is well-formed UTF-8 JSON.
const wellFormed = (s) => s.replace(LONE_SURROGATE, '\uFFFD');
const collapse = (s) => wellFormed(s).replace(/\s+/g, ' ').trim();
const cut = (v, n) => firstUnits(collapse(str(v)), n);

function resolve(address) {
  try {
    return new URL(address, get.baseURI.call(document)).href;
  } catch {
    return '';
  }
}

function hostOf(address) {
  try {
    return new URL(address).hostname.toLowerCase();
  } catch {
    return '';
  }
}

function withoutFragment(address) {
  try {
    const u = new URL(address);
    return u.origin + u.pathname + u.search;
  } catch {
    return str(address).split('#')[0];
  }
}

const isPaymentHost = (host) => host !== '' && PAYMENT_HOSTS.some((g) => host === g || host.endsWith('.' + g));

// ---- SHA-256 (synchronous: the task browser does not wait for promises) -----------------

const K256 = new Uint32Array([
  0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
  0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
  0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
  0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
  0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
  0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
  0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
  0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
]);

function sha256(text) {
  const bytes = fn.encode.call(encoder, text);
  const length = bytes.length;
  const total = ((length + 9 + 63) >>> 6) << 6;
  const block = new Uint8Array(total);
  block.set(bytes);
  block[length] = 0x80;
  const view = new DataView(block.buffer);
  view.setUint32(total - 8, Math.floor(length / 0x20000000));
  view.setUint32(total - 4, (length << 3) >>> 0);
  const h = new Uint32Array([
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
  ]);
  const w = new Uint32Array(64);
  for (let offset = 0; offset < total; offset += 64) {
    for (let i = 0; i < 16; i++) w[i] = view.getUint32(offset + i * 4);
    for (let i = 16; i < 64; i++) {
      const a = w[i - 15];
      const b = w[i - 2];
      const s0 = ((a >>> 7) | (a << 25)) ^ ((a >>> 18) | (a << 14)) ^ (a >>> 3);
      const s1 = ((b >>> 17) | (b << 15)) ^ ((b >>> 19) | (b << 13)) ^ (b >>> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    let [a, b, c, d, e, f, g, k] = h;
    for (let i = 0; i < 64; i++) {
      const s1 = ((e >>> 6) | (e << 26)) ^ ((e >>> 11) | (e << 21)) ^ ((e >>> 25) | (e << 7));
      const t1 = (k + s1 + ((e & f) ^ (~e & g)) + K256[i] + w[i]) >>> 0;
      const s0 = ((a >>> 2) | (a << 30)) ^ ((a >>> 13) | (a << 19)) ^ ((a >>> 22) | (a << 10));
      const t2 = (s0 + ((a & b) ^ (a & c) ^ (b & c))) >>> 0;
      k = g;
      g = f;
      f = e;
      e = (d + t1) >>> 0;
      d = c;
      c = b;
      b = a;
      a = (t1 + t2) >>> 0;
    }
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += k;
  }
  let hex = '';
  for (const word of h) hex += word.toString(16).padStart(8, '0');
  return hex;
}

// ---- Elements --------------------------------------------------------------------------

function rendered(el) {
  if (el instanceof HTMLElement) return str(get.innerText.call(el));
  return str(get.textContent.call(el));
}

function isField(el, tag, type) {
  if (tag === 'input') return !NOT_FIELD_INPUTS.has(type);
  return tag === 'textarea' || tag === 'select';
}

function firstLabel(el) {
  const labels = read(el, 'labels');
  return labels && labels.length > 0 ? labels[0] : null;
}

function firstLabelText(el) {
  const label = firstLabel(el);
  return label ? rendered(label) : '';
}

function autocompleteWords(el) {
  return lower(attr(el, 'autocomplete')).split(/\s+/).filter(Boolean);
}

// Passwords, one-time and verification codes, card data and bank numbers: never listed,
// never read back, counted by the length of their value only.
function isSecret(el, tag, type) {
  if (!isField(el, tag, type)) return false;
  if (SECRET_TYPES.has(type)) return true;
  if (autocompleteWords(el).some((w) => SECRET_WORD.test(w))) return true;
  const names = [
    str(read(el, 'name')), str(read(el, 'id')), str(attr(el, 'aria-label')), str(attr(el, 'placeholder')),
    str(attr(el, 'data-stripe')), str(attr(el, 'data-encrypted-name')), firstLabelText(el),
  ].join(' ');
  return SECRET_NAME.test(names);
}

function describe(el) {
  const tag = tagOf(el);
  const type = lower(read(el, 'type'));
  const field = isField(el, tag, type);
  return { el, tag, type, field, secret: field && isSecret(el, tag, type) };
}

// Whether the element or one above it is marked hidden, inert or aria-hidden; memoised
// because every candidate and every text parent walks up the same ancestors.
function hiddenMarker() {
  const memo = new Map();
  const marked = (el) => {
    if (!el) return false;
    let known = memo.get(el);
    if (known === undefined) {
      known = hasAttr(el, 'hidden') || hasAttr(el, 'inert') || attr(el, 'aria-hidden') === 'true' ||
        marked(parentOf(el));
      memo.set(el, known);
    }
    return known;
  };
  return marked;
}

function shownWith(marked) {
  return (el) => {
    if (fn.getClientRects.call(el).length === 0 || marked(el)) return false;
    if (fn.checkVisibility) {
      return fn.checkVisibility.call(el, {
        checkOpacity: true, checkVisibilityCSS: true, opacityProperty: true, visibilityProperty: true,
      });
    }
    const style = getComputedStyle(el);
    return style.visibility !== 'hidden' && style.display !== 'none' && style.opacity !== '0';
  };
}

// Vertical distance of a box from the window: carousels never change the choice.
function distance(box, height) {
  if (box.bottom < 0) return -box.bottom;
  if (box.top > height) return box.top - height;
  return 0;
}

function visibleText(d) {
  if (d.field) return cut(firstLabelText(d.el), MAX.label) || cut(attr(d.el, 'placeholder'), MAX.label);
  if (d.tag === 'input') return cut(read(d.el, 'value'), MAX.label);
  return cut(rendered(d.el), MAX.label);
}

function accessibleName(d) {
  const el = d.el;
  if (hasAttr(el, 'aria-labelledby')) {
    const parts = str(attr(el, 'aria-labelledby')).split(/\s+/).filter(Boolean).map((id) => {
      const ref = fn.getElementById.call(document, id);
      return ref ? rendered(ref) : '';
    });
    const joined = parts.join(' ');
    if (joined.trim() !== '') return cut(joined, MAX.label);
  }
  const aria = str(attr(el, 'aria-label'));
  if (aria.trim() !== '') return cut(aria, MAX.label);
  if (d.field) {
    const label = firstLabelText(el);
    if (label.trim() !== '') return cut(label, MAX.label);
  }
  const title = str(attr(el, 'title'));
  if (title.trim() !== '') return cut(title, MAX.label);
  const image = fn.querySelector.call(el, 'img[alt]');
  return image ? cut(attr(image, 'alt'), MAX.label) : '';
}

function formOwner(el) {
  const form = read(el, 'form');
  return form instanceof HTMLFormElement ? form : null;
}

// Where a control that submits its form sends it; null for anything else.
function submission(d) {
  let submits = false;
  if (d.tag === 'button') {
    const type = lower(attr(d.el, 'type'));
    submits = type === 'submit' || type === '';
  } else if (d.tag === 'input') {
    submits = d.type === 'submit' || d.type === 'image';
  }
  const form = submits ? formOwner(d.el) : null;
  if (!form) return null;
  const href = hasAttr(d.el, 'formaction') ? resolve(attr(d.el, 'formaction')) : str(get.formAction.call(form));
  const own = lower(attr(d.el, 'formmethod'));
  const method = own === 'get' || own === 'post' || own === 'dialog' ? own : lower(get.formMethod.call(form));
  return { href, method };
}

function linkOrSubmit(d) {
  if (d.tag === 'a') {
    const href = read(d.el, 'href');
    return { href: cut(typeof href === 'string' ? href : '', MAX.href), method: 'get', submit: false };
  }
  const sent = submission(d);
  if (sent) return { href: cut(sent.href, MAX.href), method: sent.method, submit: true };
  return { href: '', method: '', submit: false };
}

function box(el) {
  return fn.getBoundingClientRect.call(el);
}

// The parts of an element's record that do not depend on the list, and its exact material
// (eight strings).
function elementParts(d, view) {
  const el = d.el;
  const role = cut(attr(el, 'role'), CUT.role);
  const text = visibleText(d);
  const name = accessibleName(d);
  const nameAttr = cut(attr(el, 'name'), CUT.name);
  const link = linkOrSubmit(d);
  const r = box(el);
  const nt = normalised(text);
  const nn = normalised(name);
  return {
    tag: d.tag,
    type: cut(read(el, 'type'), CUT.type),
    role,
    kind: d.tag === 'a' || role === 'link' ? 'link' : d.field ? 'field' : 'button',
    label: text || name || nameAttr,
    text,
    name,
    mismatch: text !== '' && name !== '' && !nt.includes(nn) && !nn.includes(nt),
    href: link.href,
    method: link.method,
    submit: link.submit,
    inView: r.bottom > 0 && r.top < view.height && r.right > 0 && r.left < view.width,
    rect: [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)],
    material: [d.tag, d.type, role, text, name, link.href, link.method, nameAttr],
  };
}

function fieldValue(c, type) {
  if (type === 'checkbox' || type === 'radio') return read(c, 'checked') === true ? str(read(c, 'value')) || 'on' : '';
  return read(c, 'value');
}

// A form's record and its exact material (every control, hidden inputs and buttons too).
function formRecord(form) {
  const fields = [];
  const material = [];
  let sensitive = false;
  for (const control of listOf(get.formElements.call(form))) {
    const d = describe(control);
    const withheld = d.secret && d.type !== 'hidden';
    if (withheld) sensitive = true;
    const name = str(read(control, 'name'));
    if (d.field && !d.secret && name !== '' && fields.length < MAX.fields) {
      fields.push({ label: cut(name, CUT.name), value: cut(fieldValue(control, d.type), MAX.fieldValue) });
    }
    if (material.length < CUT.materialControls) {
      const value = str(read(control, 'value'));
      material.push([
        name, d.type, withheld ? value.length : firstUnits(wellFormed(value), CUT.materialValue),
        read(control, 'checked') === true ? 1 : 0,
      ]);
    }
  }
  const method = lower(get.formMethod.call(form)) || 'get';
  return {
    record: { action: cut(get.formAction.call(form), MAX.href), method, sensitive, fields },
    material,
  };
}

function formHasSecret(form) {
  return listOf(get.formElements.call(form)).some((c) => {
    const d = describe(c);
    return d.secret && d.type !== 'hidden';
  });
}

const keyOf = (material, formMaterial) => sha256(JSON.stringify([material, formMaterial])).slice(0, 32);

// ---- Reading a page --------------------------------------------------------------------

// Everything that comes before the element records: the window, payment signs, the
// scored candidates and the secret fields withheld from them.
function scan() {
  const view = { height: window.innerHeight || 800, width: window.innerWidth || 1280 };
  const marked = hiddenMarker();
  const shown = shownWith(marked);
  const url = str(get.url.call(document));
  const frames = listOf(fn.querySelectorAll.call(document, 'iframe[src]'))
    .filter((f) => isPaymentHost(hostOf(resolve(attr(f, 'src')))) && shown(f));
  const all = fn.querySelectorAll.call(document, CANDIDATES);
  const count = Math.min(all.length, MAX.candidates);
  const secrets = [];
  const scored = [];
  let cardField = false;
  for (let pos = 0; pos < count; pos++) {
    const d = describe(all[pos]);
    if (d.type === 'hidden') continue;
    if (d.secret) {
      if (shown(d.el)) {
        secrets.push(d.el);
        if (autocompleteWords(d.el).some((w) => CARD_WORD.test(w))) cardField = true;
      }
      continue;
    }
    if (fn.matches.call(d.el, ':disabled') || !shown(d.el)) continue;
    d.pos = pos;
    d.dist = distance(box(d.el), view.height);
    scored.push(d);
  }
  return {
    view, url, marked, shown, scored,
    payment: isPaymentHost(hostOf(url)) || frames.length > 0 || cardField,
    hiddenSecrets: secrets.length,
    mask: frames.concat(secrets),
  };
}

// A form's index in the list, appending it on first use while fewer than eight are listed.
function formSlot(list, form) {
  let index = list.owners.indexOf(form);
  if (index < 0 && list.owners.length < MAX.forms) {
    const f = formRecord(form);
    list.owners.push(form);
    list.records.push(f.record);
    list.materials.push(f.material);
    index = list.owners.length - 1;
  }
  return index;
}

// The elements chosen (nearest the window, listed in document order) with their records,
// keys and forms, and the page's fingerprint.
function choose(page) {
  const chosen = page.scored.slice().sort((a, b) => a.dist - b.dist || a.pos - b.pos)
    .slice(0, MAX.elements).sort((a, b) => a.pos - b.pos);
  const forms = { owners: [], records: [], materials: [] };
  const items = chosen.map((d, id) => {
    const p = elementParts(d, page.view);
    const owner = formOwner(d.el);
    const form = owner ? formSlot(forms, owner) : -1;
    const key = keyOf(p.material, form >= 0 ? forms.materials[form] : null);
    const record = {
      id, tag: p.tag, type: p.type, role: p.role, kind: p.kind, label: p.label, text: p.text, name: p.name,
      mismatch: p.mismatch, href: p.href, method: p.method, submit: p.submit, form, inView: p.inView,
      rect: p.rect, key,
    };
    return { d, material: p.material, record };
  });
  const u = withoutFragment(page.url);
  const e = items.map((item) => item.material.map((s) => str(s).replace(/[0-9]+/g, '#')));
  const fingerprint = sha256(JSON.stringify({ u, p: page.payment, e }));
  return { items, forms, fingerprint };
}

function mark(list) {
  for (const el of list.slice(0, MASK_LIMIT)) fn.setAttribute.call(el, 'data-vebowork-mask', '');
}

function scrollState(page) {
  const root = get.documentElement.call(document);
  return {
    y: Math.round(window.scrollY),
    height: root ? Math.round(root.scrollHeight) : 0,
    viewport: page.view.height,
    width: page.view.width,
  };
}

// Visible text, nearest the window first within the budget, written in document order.
function pageText(page) {
  const root = get.body.call(document) || get.documentElement.call(document);
  if (!root) return '';
  const skipMemo = new Map();
  const skipped = (el) => {
    if (!el) return false;
    let known = skipMemo.get(el);
    if (known === undefined) {
      const editable = attr(el, 'contenteditable');
      known = TEXT_SKIP_TAGS.has(tagOf(el)) || editable === '' || editable === 'true' || skipped(parentOf(el));
      skipMemo.set(el, known);
    }
    return known;
  };
  const parentDistance = new Map();
  const walker = fn.createTreeWalker.call(document, root, NodeFilter.SHOW_TEXT);
  const chunks = [];
  for (let visited = 0; visited < MAX.textNodes; visited++) {
    const node = fn.nextNode.call(walker);
    if (!node) break;
    const text = collapse(str(get.nodeValue.call(node)));
    const parent = parentOf(node);
    if (text === '' || !parent || skipped(parent)) continue;
    let dist = parentDistance.get(parent);
    if (dist === undefined) {
      dist = page.shown(parent) ? distance(box(parent), page.view.height) : null;
      parentDistance.set(parent, dist);
    }
    if (dist === null) continue;
    chunks.push({ text, dist, pos: chunks.length });
  }
  let budget = MAX.text;
  const kept = [];
  for (const chunk of chunks.slice().sort((a, b) => a.dist - b.dist || a.pos - b.pos)) {
    if (budget <= 0) break;
    kept.push(chunk);
    budget -= chunk.text.length + 1;
  }
  kept.sort((a, b) => a.pos - b.pos);
  let out = '';
  kept.forEach((chunk, i) => {
    if (i > 0) out += chunk.pos === kept[i - 1].pos + 1 ? ' ' : ' … ';
    out += chunk.text;
  });
  return cut(out, MAX.text);
}

function summary(page) {
  return {
    url: cut(page.url, CUT.url),
    title: cut(get.title.call(document), CUT.title),
    payment: page.payment,
    hiddenSecrets: page.hiddenSecrets,
    scroll: scrollState(page),
  };
}

function observation(page, listed) {
  mark(page.mask);
  const s = summary(page);
  return {
    url: s.url,
    title: s.title,
    text: pageText(page),
    elements: listed.items.map((item) => item.record),
    forms: listed.forms.records,
    payment: s.payment,
    hiddenSecrets: s.hiddenSecrets,
    scroll: s.scroll,
    fingerprint: listed.fingerprint,
  };
}

// ---- Acting on a page ------------------------------------------------------------------

const failure = (error) => ({ error });

// A click or fill acts only when the page and the element are those the user approved.
function act(action, page, listed, expected, target, value) {
  const want = expected !== null && typeof expected === 'object' ? expected : {};
  if (listed.fingerprint !== want.f) return failure(TEXT.pageChanged);
  const item = Number.isInteger(target) ? listed.items[target] : undefined;
  if (!item) return failure(TEXT.noElement);
  if (item.record.key !== want.k) return failure(TEXT.elementChanged);
  const d = item.d;
  if (action === 'click') {
    if (page.payment) return failure(TEXT.payment);
    const form = formOwner(d.el);
    if (form && formHasSecret(form)) return failure(TEXT.sensitive);
    // New windows are not part of a task: a link opens in this one.
    if (d.tag === 'a') fn.setAttribute.call(d.el, 'target', '_self');
    if (d.el instanceof HTMLElement) fn.click.call(d.el);
    else fn.dispatchEvent.call(d.el, new MouseEvent('click', { bubbles: true, cancelable: true, view: window }));
    return { ok: true };
  }
  const writable = (d.tag === 'input' && FILL_TYPES.has(d.type)) || d.tag === 'textarea';
  if (!writable || d.secret || read(d.el, 'readOnly') === true) return failure(TEXT.manual);
  // The built-in setter, so that pages which watch the element's own value property see
  // the change as a user's input.
  const proto = d.tag === 'input' ? HTMLInputElement.prototype : HTMLTextAreaElement.prototype;
  Object.getOwnPropertyDescriptor(proto, 'value').set.call(d.el, str(value));
  fn.dispatchEvent.call(d.el, new Event('input', { bubbles: true, cancelable: false }));
  fn.dispatchEvent.call(d.el, new Event('change', { bubbles: true, cancelable: false }));
  return { ok: true };
}

function scrollPage(page, value) {
  const step = Math.round(0.8 * page.view.height);
  window.scrollBy({ top: value === 'up' ? -step : step, left: 0, behavior: 'instant' });
}

// ---- The element at a point, or in focus (the live view's runner) ----------------------

function pointed(page, target) {
  const x = target === null || target === undefined ? 0 : Number(target.x);
  const y = target === null || target === undefined ? 0 : Number(target.y);
  if (!Number.isFinite(x) || !Number.isFinite(y) || x < 0 || x >= page.view.width || y < 0 || y >= page.view.height) {
    return { error: TEXT.offScreen };
  }
  let found = fn.elementFromPoint.call(document, x, y);
  for (let level = 0; found && level < NEAR_LEVELS; level++) {
    const shadow = get.shadowRoot.call(found);
    if (!shadow || typeof shadow.elementFromPoint !== 'function') break;
    const inner = shadow.elementFromPoint(x, y);
    if (!inner || inner === found) break;
    found = inner;
  }
  return { found };
}

function focused() {
  let found = get.activeElement.call(document);
  for (let level = 0; found && level < NEAR_LEVELS; level++) {
    const shadow = get.shadowRoot.call(found);
    if (!shadow || !shadow.activeElement) break;
    found = shadow.activeElement;
  }
  return { found };
}

function hitRecord(page, listed, found) {
  const hitEl = fn.closest.call(found, HIT_TARGETS) || found;
  const hit = describe(hitEl);
  const labelled = hit.tag === 'label' ? read(hitEl, 'control') : null;
  const control = describe(labelled || hitEl);
  const record = elementParts(hit, page.view);
  const text = hit.tag === 'iframe'
    ? cut(attr(hitEl, 'title'), MAX.label)
    : record.text || visibleText(describe(found));
  const owner = formOwner(control.el);
  const slot = owner ? formSlot(listed.forms, owner) : -1;
  const editable = (control.field && control.tag !== 'select') ||
    (control.el instanceof HTMLElement && get.isContentEditable.call(control.el) === true);
  return {
    tag: record.tag,
    type: record.type,
    role: record.role,
    text,
    name: record.name,
    mismatch: record.mismatch,
    href: record.href,
    method: record.method,
    submit: record.submit,
    form: slot >= 0 ? listed.forms.records[slot] : null,
    editable,
    sensitive: control.secret,
    frame: hit.tag === 'iframe' ? cut(attr(hitEl, 'src'), MAX.href) : '',
    rect: record.rect,
    key: keyOf(record.material, slot >= 0 ? listed.forms.materials[slot] : null),
  };
}

function hitAnswer(action, page, listed, target) {
  const where = action === 'point' ? pointed(page, target) : focused();
  if (where.error) return failure(where.error);
  const found = where.found;
  const plain = !found || found === get.body.call(document) || found === get.documentElement.call(document);
  return Object.assign(summary(page), { target: plain ? null : hitRecord(page, listed, found) });
}

// ---- Entry points ----------------------------------------------------------------------

function _veboworkDOM(action, expected, target, value, opts) {
  void opts;
  try {
    if (action === 'digest') return { digest: sha256(str(value)) };
    const page = scan();
    if (action === 'probe') {
      mark(page.mask);
      return { url: cut(page.url, CUT.url), payment: page.payment, hiddenSecrets: page.hiddenSecrets, masked: page.mask.length };
    }
    const listed = choose(page);
    if (action === 'click' || action === 'fill') return act(action, page, listed, expected, target, value);
    if (action === 'scroll') {
      scrollPage(page, value);
      const moved = scan();
      return observation(moved, choose(moved));
    }
    if (action === 'mask') {
      mark(page.mask);
      return summary(page);
    }
    if (action === 'point' || action === 'focus') return hitAnswer(action, page, listed, target);
    if (action !== 'observe') return failure(TEXT.unsupported);
    return observation(page, listed);
  } catch {
    return failure(TEXT.failed);
  }
}

// The answer as JSON text of at most 200,000 characters: the text gives way first, then
// half the elements at a time (with all the forms), so no page can grow it without bound.
function _veboworkJSON(action, expected, target, value, opts) {
  const answer = _veboworkDOM(action, expected, target, value, opts);
  let json = JSON.stringify(answer);
  if (json.length <= ANSWER_LIMIT) return json;
  if (typeof answer.text === 'string') {
    answer.text = firstUnits(answer.text, Math.max(0, answer.text.length - (json.length - ANSWER_LIMIT)));
    json = JSON.stringify(answer);
  }
  while (json.length > ANSWER_LIMIT && Array.isArray(answer.elements) && answer.elements.length > 0) {
    answer.elements = answer.elements.slice(0, Math.floor(answer.elements.length / 2));
    answer.forms = [];
    json = JSON.stringify(answer);
  }
  return json.length > ANSWER_LIMIT ? JSON.stringify(failure(TEXT.tooLarge)) : json;
}
