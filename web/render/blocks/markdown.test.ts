import { describe, expect, it } from 'vitest';
import { blockToMarkdown, flattenGenerativeBlocks } from './markdown';
import { normaliseBlock } from './protocol';

const markdown = (body: Record<string, unknown>) => {
  const record = normaliseBlock(body);
  if (!record) throw new Error(`refused: ${JSON.stringify(body)}`);
  return blockToMarkdown(record);
};

describe('blockToMarkdown', () => {
  it.each<[string, Record<string, unknown>, string]>([
    [
      'stats',
      { type: 'stats', title: 'Semana', items: [{ label: 'Passos', value: '8 000', note: 'bom' }, { label: 'Sono', value: '7 h' }], note: 'Fonte: relógio.' },
      '**Semana**\n- Passos: **8 000** — bom\n- Sono: **7 h**\n\nFonte: relógio.',
    ],
    [
      'chart with one series',
      { type: 'chart', labels: ['Jan', 'Fev'], series: [[1234.567, 2]], unit: 'kg' },
      '|  | Valor |\n| --- | --- |\n| Jan | 1234,57 kg |\n| Fev | 2 kg |',
    ],
    [
      'chart with named and unnamed series',
      { type: 'chart', title: 'T', labels: ['a'], series: [{ name: 'Norte', values: [1] }, [0.5]], note: 'n' },
      '**T**\n|  | Norte | Série 2 |\n| --- | --- | --- |\n| a | 1 | 0,5 |\n\nn',
    ],
    [
      'choice',
      { type: 'choice', title: 'O que bebes?', options: ['chá', { label: 'café', detail: 'forte' }] },
      'O que bebes?\n- chá\n- café — forte',
    ],
    [
      'form',
      { type: 'form', title: 'Dados', intro: 'Preenche.', fields: [{ label: 'Nome' }, { label: 'Cor', kind: 'radio', options: ['azul', 'verde'] }] },
      '**Dados**\nPreenche.\n- Nome\n- Cor (azul / verde)',
    ],
    [
      'tabs',
      {
        type: 'tabs',
        tabs: [
          { label: 'Seg', sublabel: '12', group: 'Semana 1', items: [{ title: 'Corrida', text: '5 km' }, 'Alongar'], text: 'Descansa.' },
          { label: 'Ter', text: 'Livre.' },
        ],
      },
      '**Semana 1 · 12 · Seg**\n- Corrida: 5 km\n- Alongar\nDescansa.\n\n**Ter**\nLivre.',
    ],
    ['list', { type: 'list', title: 'L', items: [{ title: 'a', text: 'b' }, 'c'] }, '**L**\n- **a** — b\n- **c**'],
    [
      'timeline',
      { type: 'timeline', items: [{ title: 'Início', label: '2020', text: 'x' }, { title: 'Fim' }] },
      '- 2020: **Início** — x\n- **Fim**',
    ],
    ['steps', { type: 'steps', steps: ['Um', { title: 'Dois', text: 'feito' }] }, '1. **Um**\n2. **Dois** — feito'],
    [
      'quiz',
      {
        type: 'quiz',
        title: 'Q',
        questions: [
          { question: '1+1?', options: ['1', '2'], answer: 1, explanation: 'soma' },
          { question: 'Cor?', options: ['a', 'b'], answer: 0 },
        ],
      },
      '**Q**\n1. 1+1?\n   - 1\n   - 2\n   Resposta: 2 — soma\n2. Cor?\n   - a\n   - b\n   Resposta: a',
    ],
    [
      'groups',
      { type: 'groups', groups: [{ label: 'Frutas', items: ['maçã', 'pera'] }, { label: 'Vazio' }], caption: 'Legenda' },
      '- **Frutas**: maçã, pera\n- **Vazio**: \n\nLegenda',
    ],
    [
      'venn',
      { type: 'venn', diagrams: [{ label: 'L', caption: 'C' }, {}, { caption: 'só C' }] },
      'L — C\nsó C',
    ],
    ['callout', { type: 'callout', title: 'Atenção', text: 'Cuidado.' }, '> **Atenção** Cuidado.'],
    ['callout without a title', { type: 'callout', text: 'Cuidado.' }, '> Cuidado.'],
    ['actions', { type: 'actions', items: ['Sim'] }, ''],
    [
      'questions',
      { type: 'questions', title: 'Inquérito', intro: 'Olá', questions: [{ question: 'Idade?' }, { question: 'Cor?', options: ['a', 'b'] }] },
      '**Inquérito**\nOlá\n1. Idade?\n2. Cor? (a / b)',
    ],
    [
      'checklist',
      { type: 'checklist', title: 'Mala', items: [{ text: 'Passaporte', done: true, note: 'válido' }, 'Chaves'] },
      '**Mala**\n- [x] Passaporte — válido\n- [ ] Chaves',
    ],
    ['flashcards', { type: 'flashcards', cards: [{ front: 'gato', back: 'cat' }] }, '- **gato** — cat'],
    [
      'compare',
      {
        type: 'compare',
        title: 'Planos',
        options: [
          { name: 'A', badge: 'Novo', price: '5 €', summary: 'simples', pros: ['barato', 'rápido'], cons: ['pouco'], recommended: true },
          { name: 'B', price: '9 €' },
          { name: 'C' },
        ],
        note: 'Preços de hoje.',
      },
      '**Planos**\n**A** (Novo, 5 €) — recomendada: simples\n  Prós: barato; rápido\n  Contras: pouco\n**B** (9 €)\n**C**\n\nPreços de hoje.',
    ],
    [
      'recommendations, ranked',
      { type: 'recommendations', ranked: true, items: [{ title: 'Livro', meta: '2001', text: 'bom' }, { title: 'Filme' }] },
      '1. **Livro** (2001) — bom\n2. **Filme**',
    ],
    ['recommendations', { type: 'recommendations', title: 'R', items: [{ title: 'Livro' }] }, '**R**\n- **Livro**'],
    [
      'calculator',
      {
        type: 'calculator',
        title: 'Empréstimo',
        inputs: [
          { id: 'v', label: 'Valor', min: 0, max: 10000, value: 1500.555, prefix: '€' },
          { id: 'n', label: 'Meses', min: 1, max: 60, value: 12, unit: 'meses' },
        ],
        outputs: [
          { id: 'm', label: 'Mensal', formula: 'v / n', prefix: '€', unit: 'por mês', decimals: 1 },
          { label: 'Nada', formula: 'v / 0', prefix: '€', unit: 'x' },
        ],
        note: 'Sem juros.',
      },
      '**Empréstimo**\n- Valor: €1500,56\n- Meses: 12 meses\n- **Mensal: €125 por mês**\n- **Nada: —**\n\nSem juros.',
    ],
  ])('%s', (_, body, expected) => {
    expect(markdown(body)).toBe(expected);
  });
});

describe('flattenGenerativeBlocks', () => {
  const list = '```vebo-ui\n{"type": "list", "items": ["a"]}\n```';

  it('replaces valid blocks by their markdown and removes the others', () => {
    const text = `Antes\n\n${list}\n\n\n\nMeio\n\n\`\`\`vebo-ui extra\n{"type": "nada"}\n\`\`\`  \n\nFim\n`;
    expect(flattenGenerativeBlocks(text)).toBe('Antes\n\n- **a**\n\nMeio\n\nFim');
    expect(flattenGenerativeBlocks(`${list}\n`)).toBe('- **a**');
  });

  it('leaves a text without blocks exactly as it is', () => {
    const text = '  ```python\nx\n```\n\n\n\nfim  ';
    expect(flattenGenerativeBlocks(text)).toBe(text);
  });

  it('matches only the lower-case tag at the start of a line, and only a closed block', () => {
    for (const text of ['```VEBO-UI\n{"type": "list", "items": ["a"]}\n```', `x\n ${list}`, '````vebo-ui\n{}\n````', '```vebo-ui\n{"type": "list", "items": ["a"]}']) {
      expect(flattenGenerativeBlocks(text)).toBe(text);
    }
  });
});
