import { describe, expect, it } from 'vitest';
import { chooseReply, type Prompt } from './replies.ts';

const prompt = (text: string): Prompt => ({ text, attachmentNames: [], version: 0, webSearch: false });
const sections = (text: string) => text.split(/^## Secção \d+$/m).slice(1);

describe('long replies', () => {
  it.each([
    ['Texto longo número 3', (s: string) => /^\w/.test(s.trim())],
    ['Texto longo só parágrafos número 3', (s: string) => !/[`|$]/.test(s)],
    ['Texto longo só código número 3', (s: string) => s.trim().startsWith('```python') && s.trim().endsWith('```')],
    ['Texto longo só fórmulas número 3', (s: string) => /\$x_\{\d+\}\^2/.test(s) && /\$\$\\sum/.test(s)],
    ['Texto longo só tabelas número 3', (s: string) => s.trim().startsWith('| Palavra | Posição |')],
  ])('%s: forty sections of its kind', (text, ofKind) => {
    const parts = sections(chooseReply(prompt(text)).text);
    expect(parts).toHaveLength(40);
    expect(parts.every(ofKind)).toBe(true);
  });

  it('keeps the mixed reply: prose with a table and a code block now and then', () => {
    const reply = chooseReply(prompt('Escreve um texto longo')).text;
    expect(reply.match(/^\| Coluna \| Valor \|$/gm)).toHaveLength(4);
    expect(reply.match(/^```python$/gm)).toHaveLength(4);
  });
});
