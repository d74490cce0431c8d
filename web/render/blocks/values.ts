// The value rules every field of a block goes through. The JSON comes from a model, so each rule
// takes anything and answers a well-formed value, or undefined for a field that is absent.
import { iconNames, type IconName, type ItemRecord } from './records';

export type Json = Record<string, unknown>;

export const isObject = (value: unknown): value is Json =>
  typeof value === 'object' && value !== null && !Array.isArray(value);

// Cuts to `limit` UTF-16 units without leaving half of a surrogate pair at the end.
function cut(text: string, limit: number): string {
  if (text.length <= limit) return text;
  const end = /[\uD800-\uDBFF]/.test(text[limit - 1]) ? limit - 1 : limit;
  return text.slice(0, end);
}

// A number gives its decimal string; a string is trimmed and cut; anything else, and an empty
// string, is absent.
export function text(value: unknown, limit = 400): string | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? cut(String(value), limit) : undefined;
  if (typeof value !== 'string') return undefined;
  const trimmed = value.trim();
  return trimmed === '' ? undefined : cut(trimmed, limit);
}

// The first of the fields that gives a text.
export function firstText(object: Json, keys: string[], limit = 400): string | undefined {
  for (const key of keys) {
    const found = text(object[key], limit);
    if (found !== undefined) return found;
  }
  return undefined;
}

// A finite number, or a string that reads as one once blanks go and its first comma becomes a point.
export function num(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (typeof value !== 'string') return undefined;
  const cleaned = value.replace(/\s+/g, '').replace(',', '.');
  if (cleaned === '') return undefined;
  const read = Number(cleaned);
  return Number.isFinite(read) ? read : undefined;
}

export const flag = (value: unknown): boolean => value === true;

export function oneOf<T extends string>(value: unknown, names: readonly T[]): T | undefined {
  return typeof value === 'string' && (names as readonly string[]).includes(value) ? (value as T) : undefined;
}

// The first `limit` entries of an array, each through its rule; entries the rule refuses go.
export function list<T>(value: unknown, limit: number, entry: (value: unknown, index: number) => T | undefined): T[] {
  if (!Array.isArray(value)) return [];
  const kept: T[] = [];
  for (const [index, raw] of value.slice(0, limit).entries()) {
    const made = entry(raw, index);
    if (made !== undefined) kept.push(made);
  }
  return kept;
}

// The object entries that have a label, each with its position from 1 among them.
export function labelled(
  value: unknown,
  limit: number,
  keys: string[],
  length = 400,
): { entry: Json; label: string; position: number }[] {
  const found = list(value, limit, (entry) => {
    if (!isObject(entry)) return undefined;
    const label = firstText(entry, keys, length);
    return label === undefined ? undefined : { entry, label };
  });
  return found.map((kept, index) => ({ ...kept, position: index + 1 }));
}

export const texts = (value: unknown, limit: number, length: number): string[] =>
  list(value, limit, (entry) => text(entry, length));

export function item(value: unknown): ItemRecord | undefined {
  if (typeof value === 'string') {
    const title = text(value);
    return title === undefined ? undefined : { title };
  }
  if (!isObject(value)) return undefined;
  const title = firstText(value, ['title', 'label']);
  if (title === undefined) return undefined;
  return withDefined({ title, icon: oneOf<IconName>(value.icon, iconNames), text: text(value.text, 800) });
}

export const optionCount = 8;

// Options of form fields, survey questions and quizzes: labels, else values, as texts.
export function optionList(value: unknown): string[] {
  return list(value, optionCount, (entry) => (isObject(entry) ? firstText(entry, ['label', 'value']) : text(entry)));
}

// A whole number from `min` to at most `min` + 9, with the defaults 1 and 5.
export function scaleRange(object: Json): { min: number; max: number } {
  const a = Math.round(num(object.min) ?? 1);
  const b = Math.round(num(object.max) ?? 5);
  const min = Math.min(a, b);
  return { min, max: Math.min(Math.max(a, b), min + 9) };
}

// An id of its own: the given one, else the default; one already used gets "_" and the position.
export function uniqueId(given: string | undefined, fallback: string, position: number, used: Set<string>): string {
  let id = given ?? fallback;
  if (used.has(id)) id = `${id}_${position}`;
  used.add(id);
  return id;
}

// The record without its absent fields, so that a field a rule left out is not part of it.
export function withDefined<const T extends object>(record: T): T {
  for (const key of Object.keys(record) as (keyof T)[]) if (record[key] === undefined) delete record[key];
  return record;
}
