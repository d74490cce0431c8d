import { describe, expect, it } from 'vitest';
import { safeJson } from './safe-json';
import { parseInSlices } from './sliced-json';

// A long text dense with escapes of every length and raw characters outside Latin-1, so that
// slice ends (every million units) fall inside escapes and between surrogate halves.
const dense = (units: number, shift: number) =>
  ' '.repeat(shift) + 'a\n"\\\u0001é→😀\u2028x\ud800'.repeat(units);
const event = (text: string) => JSON.stringify({ type: 'done', content: [{ type: 'text', text }, { type: 'citation', index: 1 }] });
const long = 'x'.repeat(70_000);

describe('parseInSlices', () => {
  it.each([
    ...[0, 1, 2, 3, 4, 5, 6, 7].map((shift) => [`escapes at every slice end (shifted ${shift})`, event(dense(140_000, shift))]),
    ['a long string that is a member name', `{"${long}" \n : 1, "b": "${long}"}`],
    ['a long value under "__proto__"', `{"__proto__": "${long}", "a": ["${long}", 2]}`],
    ['a hundred backslashes at a slice end', JSON.stringify({ text: `${'y'.repeat(999_950)}${'\\'.repeat(100)}${'z'.repeat(200_000)}` })],
    ['a raw control character in a long string', `{"text": "${long}\u0001"}`],
    ['a long string never closed', `{"text": "${long}`],
    ['something after the value', `{"text": "${long}"} x`],
    ['a string that imitates a stand-in', `["${long}", "00000000-0000-0000-0000-000000000000#0"]`],
    ['no long string', '{"type": "delta", "text": "ol\\u00e1"}'],
  ])('reads %s as JSON.parse does', async (_name, text) => {
    expect(await parseInSlices(text)).toEqual(safeJson(text, null));
  });
});
