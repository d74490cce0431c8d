import { describe, expect, it } from 'vitest';
import { cleanText, GrowingCleanText } from './bubble-text';

describe('GrowingCleanText', () => {
  it.each([
    ['markers and blank runs', 'a\n[[documento:pdf:Plano]]\n\n\n\nb [[sugestões:x|y|z]]\n  \n c\n[[sugestoes:q]]\n\t- d\n'],
    ['an indented list', '- a\n  - b\n    - c\n\t\t- d\n  [[documento:docx:T]]\n  e\n\n\n   \n'],
    ['a marker before an indented line', 'x [[sugestoes:a, b, c]]\n   y\n]\n  z\n'],
    ['long lines with markers', `${'x'.repeat(5000)} [[sugestões:a|b|c]]  ${'y'.repeat(9000)}[[documento:pdf:T]]${'[['.repeat(3000)}z\n\n\n${' '.repeat(5000)}w`],
    ['a line of brackets', '[a]'.repeat(6000)],
    ['clean lines, then a blank run and a marker far in', `${'linha\n'.repeat(2000)}x\n\n\n\ny [[documento:pdf:T]]\n${'fim\n'.repeat(1000)}`],
  ])('cleans %s piece by piece as the whole text', (_name, text) => {
    const growing = new GrowingCleanText();
    const step = text.length > 1000 ? 97 : 1;
    for (let at = 0; at <= text.length + step; at += step) {
      const prefix = text.slice(0, at);
      expect(growing.of(prefix), JSON.stringify(prefix)).toEqual({ offer: cleanText(prefix).offer, clean: cleanText(prefix).clean });
    }
  });

  it('starts again on a text that does not continue the last one', () => {
    const growing = new GrowingCleanText();
    const texts = [`${'a\n'.repeat(3000)}b\n\n\n\nc\n`, `${'a\n'.repeat(3000)}d\n`, `${'e\n'.repeat(3000)}[[sugestoes:f]]\n`, 'g\n\n\n'];
    for (const text of texts) expect(growing.of(text)).toEqual(cleanText(text));
  });
});
