// What the page script reads, checked and capped before anything of it is trusted or shown.

export type ElementKind = 'link' | 'field' | 'button';

export interface ObservedElement {
  id: number;
  tag: string;
  type: string;
  role: string;
  kind: ElementKind;
  label: string;
  text: string;
  name: string;
  mismatch: boolean;
  href: string;
  method: string;
  submit: boolean;
  form: number;
  inView: boolean;
  rect: [number, number, number, number];
  key: string;
}

export interface ObservedForm {
  action: string;
  method: string;
  sensitive: boolean;
  fields: { label: string; value: string }[];
}

export interface Observation {
  url: string;
  title: string;
  text: string;
  elements: ObservedElement[];
  forms: ObservedForm[];
  payment: boolean;
  hiddenSecrets: number;
  scroll: { y: number; height: number; viewport: number; width: number };
  fingerprint: string;
}

export const pageTooLargeText = 'A página é demasiado grande para ler.';
export const invalidAnswerText = 'Resposta inválida do browser.';
export const pageNotReadyText = 'A página ainda não está pronta.';

const maxAnswerChars = 262_144;

type Raw = Record<string, unknown>;

const isObject = (value: unknown): value is Raw => typeof value === 'object' && value !== null && !Array.isArray(value);
const text = (value: unknown, max: number) => (typeof value === 'string' ? value.slice(0, max) : '');
const number = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const list = (value: unknown, max: number) => (Array.isArray(value) ? value.slice(0, max) : []);
const method = (value: unknown) => text(value, 10).toLowerCase();

function validElement(raw: unknown, id: number): ObservedElement {
  const e = isObject(raw) ? raw : {};
  const rect = Array.isArray(e.rect) ? e.rect : [];
  return {
    id,
    tag: text(e.tag, 20),
    type: text(e.type, 30),
    role: text(e.role, 30),
    kind: e.kind === 'link' || e.kind === 'field' ? e.kind : 'button',
    label: text(e.label, 160),
    text: text(e.text, 160),
    name: text(e.name, 160),
    mismatch: e.mismatch === true,
    href: text(e.href, 2000),
    method: method(e.method),
    submit: e.submit === true,
    form: Number.isInteger(e.form) ? (e.form as number) : -1,
    inView: e.inView === true,
    rect: [number(rect[0]), number(rect[1]), number(rect[2]), number(rect[3])],
    key: text(e.key, 64),
  };
}

function validForm(raw: unknown): ObservedForm {
  const f = isObject(raw) ? raw : {};
  return {
    action: text(f.action, 2000),
    method: method(f.method),
    sensitive: f.sensitive === true,
    fields: list(f.fields, 20).map((field) => {
      const x = isObject(field) ? field : {};
      return { label: text(x.label, 80), value: text(x.value, 200) };
    }),
  };
}

// Throws the reason as an ordinary error: the tool that read the page reports it to the model.
export function validateObservation(answer: unknown): Observation {
  let value = answer;
  if (typeof value === 'string') {
    if (value.length > maxAnswerChars) throw new Error(pageTooLargeText);
    try {
      value = JSON.parse(value);
    } catch {
      throw new Error(invalidAnswerText);
    }
  }
  if (!isObject(value)) throw new Error(invalidAnswerText);
  if (typeof value.error === 'string') throw new Error(value.error.slice(0, 300));
  if (typeof value.fingerprint !== 'string' || value.fingerprint === '') throw new Error(pageNotReadyText);
  const scroll = isObject(value.scroll) ? value.scroll : {};
  return {
    url: text(value.url, 2000),
    title: text(value.title, 300),
    text: text(value.text, 14_000),
    elements: list(value.elements, 120).map(validElement),
    forms: list(value.forms, 8).map(validForm),
    payment: value.payment === true,
    hiddenSecrets: number(value.hiddenSecrets),
    scroll: { y: number(scroll.y), height: number(scroll.height), viewport: number(scroll.viewport), width: number(scroll.width) },
    fingerprint: value.fingerprint.slice(0, 128),
  };
}
