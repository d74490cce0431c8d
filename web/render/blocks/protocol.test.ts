import { describe, expect, it } from 'vitest';
import { normaliseBlock, parseBlockJson, parseGenerativeBlock } from './protocol';
import type { BlockRecord } from './records';

const block = (body: Record<string, unknown>) => normaliseBlock(body);
const many = (n: number, make: (i: number) => unknown) => Array.from({ length: n }, (_, i) => make(i));
// The record without its parsed formula trees, for comparing with plain objects.
const plain = (record: BlockRecord | undefined) => JSON.parse(JSON.stringify(record ?? null, (k, v) => (k === 'tree' ? undefined : v)));

describe('parseBlockJson', () => {
  it.each([
    ['{"type": "list"}', { type: 'list' }],
    ['  {"a": [1, 2,], }\n', { a: [1, 2] }],
    ['{“type”: “stats”, "items": [1,\n ] ,}', { type: 'stats', items: [1] }],
    ['{"a": "x,}"}', { a: 'x,}' }],
    ['{"a": 1', undefined],
    ['', undefined],
    ['[1, 2]', [1, 2]],
  ])('%j', (body, parsed) => {
    expect(parseBlockJson(body)).toEqual(parsed);
  });

  it('accepts the type in any letter case and refuses what is no block', () => {
    expect(parseGenerativeBlock('{“type”: “LIST”, “items”: [“a”],}')).toEqual({ type: 'list', items: [{ title: 'a' }] });
    for (const body of ['[{"type": "list", "items": ["a"]}]', '{"type": "toString"}', '{"type": "nada"}', '{"items": ["a"]}', 'null']) {
      expect(parseGenerativeBlock(body)).toBeUndefined();
    }
  });
});

describe('value rules', () => {
  it('reads texts, numbers, flags and named values leniently', () => {
    expect(
      block({
        type: 'stats',
        title: '  Saúde  ',
        note: 42,
        items: [
          { label: 'a', value: 7, progress: ' 50 ' },
          { label: 'b', value: 'x', progress: '0,5', tone: 'good' },
          { label: 'c', value: 'x', progress: 1, tone: 'GOOD' },
          { label: 'd', value: 'x', progress: -3, note: '' },
          { label: 'e', value: 'x', progress: '1 000' },
          { label: 'f', value: 'x', progress: 'muito' },
          { label: 'g', value: '   ' },
          { value: 'sem rótulo' },
          'texto',
        ],
      }),
    ).toEqual({
      type: 'stats',
      title: 'Saúde',
      note: '42',
      items: [
        { label: 'a', value: '7', progress: 0.5 },
        { label: 'b', value: 'x', progress: 0.5, tone: 'good' },
        { label: 'c', value: 'x', progress: 1 },
        { label: 'd', value: 'x', progress: 0 },
        { label: 'e', value: 'x', progress: 1 },
        { label: 'f', value: 'x' },
      ],
    });
  });

  it('cuts texts and lists to their limits, counting the dropped entries against the limit', () => {
    const record = block({
      type: 'list',
      title: 'x'.repeat(500),
      items: [null, ...many(14, (i) => ({ label: `item ${i}`, text: 'y'.repeat(900), icon: i === 0 ? 'heart' : 'nope' }))],
    });
    expect(record).toMatchObject({ title: 'x'.repeat(400) });
    const items = (record as { items: { title: string; text: string; icon?: string }[] }).items;
    expect(items.map((i) => i.title)).toEqual(many(11, (i) => `item ${i}`));
    expect(items[0]).toEqual({ title: 'item 0', icon: 'heart', text: 'y'.repeat(800) });
    expect(items[1]).not.toHaveProperty('icon');
    // A cut never leaves half of a character that takes two units.
    expect(block({ type: 'callout', text: `${'a'.repeat(1499)}😀` })).toMatchObject({ text: 'a'.repeat(1499) });
  });
});

// Per type: a body that is refused, one at the edge that is accepted, and the record of a
// body that exercises defaults and limits.
describe('normaliseBlock', () => {
  it.each<[string, Record<string, unknown>, Record<string, unknown>]>([
    ['stats', { items: [{ label: 'a' }] }, { items: [{ label: 'a', value: 'b' }] }],
    ['chart', { labels: ['a', 'b'], series: [[1]] }, { labels: ['a', ''], series: [[1]] }],
    ['choice', { question: 'Q', options: ['a', ''] }, { title: 'Q', options: ['a', { value: 'b' }] }],
    ['form', { fields: [{ id: 'x' }] }, { fields: [{ label: 'a' }] }],
    ['tabs', { tabs: [{ label: 'a' }, { text: 'sem rótulo' }] }, { tabs: [{ label: 'a', text: 't' }] }],
    ['list', { items: [{}] }, { items: ['a'] }],
    ['timeline', { items: [{ label: 'x' }] }, { items: [{ title: 'a' }] }],
    ['steps', { steps: ['a', {}] }, { steps: ['a', { title: 'b' }] }],
    ['quiz', { question: 'Q', options: ['a', 'b'], answer: 2 }, { question: 'Q', options: ['a', 'b'], answer: 1.4 }],
    ['groups', { groups: [{ items: ['a'] }] }, { groups: [{ label: 'a' }] }],
    ['venn', { diagrams: [1] }, { sets: ['Gatos'] }],
    ['callout', { title: 'só título', text: ' ' }, { text: 'a' }],
    ['actions', { items: ['', { reply: 'x' }] }, { items: ['a'] }],
    ['questions', { questions: [{ id: 'a' }] }, { fields: [{ label: 'a' }] }],
    ['checklist', { items: [{ note: 'x' }] }, { items: [{ title: 'a' }] }],
    ['flashcards', { cards: [{ front: 'a' }] }, { cards: [{ question: 'a', answer: 'b' }] }],
    ['compare', { options: [{ name: 'a' }, { price: '1' }] }, { options: [{ name: 'a' }, { label: 'b' }] }],
    ['recommendations', { items: [{ query: 'x' }] }, { items: [{ name: 'a' }] }],
    [
      'calculator',
      { inputs: [{ id: 'x', label: 'X', min: 1, max: 1 }], outputs: [{ label: 'a', formula: 'x' }] },
      { inputs: [{ id: 'x', label: 'X', min: 0, max: 1 }], outputs: [{ label: 'a', formula: 'x' }] },
    ],
  ])('%s: refuses the first body and accepts the second', (type, refused, accepted) => {
    expect(block({ type, ...refused })).toBeUndefined();
    expect(block({ type, ...accepted })).toMatchObject({ type });
  });

  it.each<[string, Record<string, unknown>, unknown]>([
    [
      'chart: values cut to the labels, non-numbers as 0, short series dropped',
      {
        type: 'chart',
        kind: 'pie',
        labels: ['a', ' ', 'b', 7],
        series: [[1, 'palavra', '3', 9], { name: 'S', values: [1, 2] }, 'x', [5, 6, 7], [1, 1, 1]],
        unit: 'quilogramas por m²',
      },
      // The series limit counts the dropped entries: the fourth series is never read.
      { type: 'chart', kind: 'bar', labels: ['a', 'b', '7'], series: [{ values: [1, 0, 3] }], unit: 'quilogramas por ' },
    ],
    [
      'chart: two labels and a series of 1, a word and 3',
      { type: 'chart', kind: 'line', labels: ['a', 'b'], series: [{ values: [1, 'x', 3] }] },
      { type: 'chart', kind: 'line', labels: ['a', 'b'], series: [{ values: [1, 0] }] },
    ],
    [
      'choice: defaults and option forms',
      { type: 'choice', question: 'Q', options: ['a', { label: 'b', detail: 'd' }, { value: 3 }, 4], multiple: 'true' },
      { type: 'choice', question: 'Q', options: [{ label: 'a' }, { label: 'b', detail: 'd' }, { label: '3' }], multiple: false, submit: 'Confirmar' },
    ],
    [
      'form: ids, kinds and scales',
      {
        type: 'form',
        fields: [
          { label: 'Nome', id: 'nome' },
          { label: 'Apelido', id: 'nome', kind: 'radio', options: ['só uma'] },
          { id: 'sem rótulo' },
          { label: 'Nota', type: 'scale', min: 0, max: 20 },
          { label: 'Cor', kind: 'checkbox', options: [{ label: 'azul' }, { value: 'verde' }, {}], required: true, min: 7.6, max: 3 },
        ],
      },
      {
        type: 'form',
        submit: 'Enviar respostas',
        fields: [
          { id: 'nome', label: 'Nome', kind: 'text', options: [], required: false, min: 1, max: 5 },
          { id: 'nome_2', label: 'Apelido', kind: 'text', options: ['só uma'], required: false, min: 1, max: 5 },
          { id: 'campo3', label: 'Nota', kind: 'scale', options: [], required: false, min: 0, max: 9 },
          { id: 'campo4', label: 'Cor', kind: 'checkbox', options: ['azul', 'verde'], required: true, min: 3, max: 8 },
        ],
      },
    ],
    [
      'tabs: a tab needs items or text',
      { type: 'tabs', style: 'days', copy: true, tabs: [{ label: 'Seg', group: 'G', items: ['a'] }, { label: 'Ter' }, { label: 'Qua', text: 'x' }] },
      {
        type: 'tabs',
        style: 'days',
        copy: true,
        tabs: [
          { label: 'Seg', group: 'G', items: [{ title: 'a' }] },
          { label: 'Qua', items: [], text: 'x' },
        ],
      },
    ],
    [
      'steps: a string is a step without text',
      { type: 'steps', steps: ['Um', { title: 'Dois', text: 'feito' }] },
      { type: 'steps', steps: [{ title: 'Um', text: '' }, { title: 'Dois', text: 'feito' }] },
    ],
    [
      'quiz: the block itself is the one question; answers rounded',
      { type: 'quiz', title: 'T', question: 'Q', options: ['a', { label: 'b' }, ''], answer: '0,6' },
      { type: 'quiz', title: 'T', questions: [{ question: 'Q', options: ['a', 'b'], answer: 1 }] },
    ],
    [
      'groups: colours by position, repeating',
      { type: 'groups', groups: [...many(9, (i) => ({ label: `g${i}` })), { label: 'x', color: 'red', items: ['a', '', 'b'] }] },
      {
        type: 'groups',
        groups: [
          ...['blue', 'green', 'amber', 'red', 'purple', 'teal', 'pink', 'gray', 'blue'].map((color, i) => ({ label: `g${i}`, color, items: [] })),
          { label: 'x', color: 'red', items: ['a', 'b'] },
        ],
      },
    ],
    [
      'venn: default sets, diagrams from the block, highlight default',
      { type: 'venn', sets: ['', 'Cães', 'Peixes'], highlight: 'both', label: 'L' },
      { type: 'venn', sets: ['A', 'Cães'], diagrams: [{ highlight: 'none', label: 'L' }] },
    ],
    [
      'actions: four buttons at most, reply defaults to the label',
      { type: 'actions', items: ['Sim', { label: 'Não', primary: true }, { label: 'Talvez', reply: 'Diz-me mais' }, 'x', 'y'] },
      {
        type: 'actions',
        items: [
          { label: 'Sim', reply: 'Sim', primary: false },
          { label: 'Não', reply: 'Não', primary: true },
          { label: 'Talvez', reply: 'Diz-me mais', primary: false },
          { label: 'x', reply: 'x', primary: false },
        ],
      },
    ],
    [
      'questions: kinds from the options, ids, fields as a fallback',
      {
        type: 'questions',
        fields: [
          { label: 'Q1', options: ['a', 'b'] },
          { question: 'Q2', kind: 'multi', options: ['a'] },
          { question: 'Q3', type: 'number', unit: 'kg', id: 'p1', other: true, optional: true },
        ],
      },
      {
        type: 'questions',
        submit: 'Enviar respostas',
        questions: [
          { id: 'p1', question: 'Q1', options: ['a', 'b'], kind: 'choice', other: false, optional: false, min: 1, max: 5 },
          { id: 'p2', question: 'Q2', options: ['a'], kind: 'text', other: false, optional: false, min: 1, max: 5 },
          { id: 'p1_3', question: 'Q3', options: [], kind: 'number', other: true, optional: true, unit: 'kg', min: 1, max: 5 },
        ],
      },
    ],
    [
      'checklist: strings and objects, done only when exactly true',
      { type: 'checklist', items: ['a', { label: 'b', done: 'true' }, { title: 'c', text: 'c2', note: 'n', done: true }] },
      { type: 'checklist', items: [{ text: 'a', done: false }, { text: 'b', done: false }, { text: 'c2', note: 'n', done: true }] },
    ],
    [
      'compare: only the first recommended one keeps the mark',
      {
        type: 'compare',
        options: [
          { title: 'A', pros: ['p', '', 'q'], recommended: true },
          { label: 'B', recommended: true, cons: many(8, String) },
        ],
      },
      {
        type: 'compare',
        options: [
          { name: 'A', pros: ['p', 'q'], cons: [], recommended: true },
          { name: 'B', pros: [], cons: ['0', '1', '2', '3', '4', '5'], recommended: false },
        ],
      },
    ],
    [
      'recommendations: a web address as the query searches for the title',
      { type: 'recommendations', ranked: 1, items: [{ name: 'A', query: 'HTTPS://a.example' }, { title: 'B', query: 'livro B' }, { title: 'C' }] },
      {
        type: 'recommendations',
        items: [
          { title: 'A', query: 'A' },
          { title: 'B', query: 'livro B' },
          { title: 'C', query: 'C' },
        ],
      },
    ],
    [
      'calculator: ids, steps, clamped values and decimals',
      {
        type: 'calculator',
        inputs: [
          { id: 'x', label: 'X', min: 0, max: 50, value: 80 },
          { id: 'x', label: 'X outra vez', min: 0, max: 1 },
          { id: '1y', label: 'Y', min: 0, max: 1 },
          { id: 'y', label: 'Y', min: '-1', max: '1', step: -2, value: '0,5', unit: 'm', prefix: '€' },
        ],
        outputs: [
          { id: 'x', label: 'Dobro', formula: 'x * 2', decimals: 9 },
          { id: 'soma', label: 'Soma', formula: 'x + y', decimals: 0.6, emphasis: true },
          { label: 'Mau', formula: 'x +' },
          { label: 'Sem fórmula' },
          { label: 'Depois', formula: 'soma * 2' },
        ],
      },
      {
        type: 'calculator',
        inputs: [
          { id: 'x', label: 'X', min: 0, max: 50, step: 0.5, value: 50 },
          { id: 'y', label: 'Y', min: -1, max: 1, step: 0.02, value: 0.5, unit: 'm', prefix: '€' },
        ],
        outputs: [
          { label: 'Dobro', formula: 'x * 2', decimals: 6, emphasis: false },
          { id: 'soma', label: 'Soma', formula: 'x + y', decimals: 1, emphasis: true },
          { label: 'Depois', formula: 'soma * 2', decimals: 2, emphasis: false },
        ],
      },
    ],
  ])('%s', (_, body, record) => {
    expect(plain(block(body))).toEqual(record);
  });

  it('keeps the ranked mark only when it is exactly true', () => {
    expect(block({ type: 'recommendations', ranked: true, items: ['x', { title: 'a' }] })).toMatchObject({ ranked: true });
  });
});
