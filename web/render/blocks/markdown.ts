// The plain-markdown form of every block: what a reply becomes when it is copied, exported,
// opened in the canvas or read aloud, where no block can be shown.
import { fifoCache } from '../../app/ui/fifo-cache';
import { computeOutputs } from './calculator-values';
import { formatNumber } from './format-number';
import { parseGenerativeBlock } from './protocol';
import type { BlockRecord, ChartRecord, CompareOption, RecordOf } from './records';

const suffix = (prefix: string, value: string | undefined) => (value ? `${prefix}${value}` : '');
const titled = (title: string | undefined, lines: string[]) => (title ? [`**${title}**`, ...lines] : lines);
const withNote = (lines: string[], note: string | undefined) => (note ? [...lines, '', note] : lines);
const row = (cells: string[]) => `| ${cells.join(' | ')} |`;

function chartTable(c: ChartRecord): string[] {
  const names = c.series.map((s, k) => s.name ?? (c.series.length > 1 ? `Série ${k + 1}` : 'Valor'));
  return [
    row(['', ...names]),
    row(['', ...names].map(() => '---')),
    ...c.labels.map((label, j) => row([label, ...c.series.map((s) => formatNumber(s.values[j]) + suffix(' ', c.unit))])),
  ];
}

function compareLines(option: CompareOption): string[] {
  const extras = [option.badge, option.price].filter(Boolean).join(', ');
  const head =
    `**${option.name}**` +
    suffix(' (', extras && `${extras})`) +
    (option.recommended ? ' — recomendada' : '') +
    suffix(': ', option.summary);
  const lines = [head];
  if (option.pros.length > 0) lines.push(`  Prós: ${option.pros.join('; ')}`);
  if (option.cons.length > 0) lines.push(`  Contras: ${option.cons.join('; ')}`);
  return lines;
}

function calculatorLines(c: RecordOf<'calculator'>): string[] {
  const results = computeOutputs(c);
  return [
    ...c.inputs.map((input) => `- ${input.label}: ${input.prefix ?? ''}${formatNumber(input.value)}${suffix(' ', input.unit)}`),
    ...c.outputs.map((output, i) => {
      const result = results[i];
      const value = result === null ? '—' : `${output.prefix ?? ''}${formatNumber(result, output.decimals)}${suffix(' ', output.unit)}`;
      return `- **${output.label}: ${value}**`;
    }),
  ];
}

const withOptions = (text: string, options: string[]) => text + (options.length > 0 ? ` (${options.join(' / ')})` : '');

function lines(c: BlockRecord): string[] {
  switch (c.type) {
    case 'stats':
      return withNote(titled(c.title, c.items.map((i) => `- ${i.label}: **${i.value}**${suffix(' — ', i.note)}`)), c.note);
    case 'chart':
      return withNote(titled(c.title, chartTable(c)), c.note);
    case 'choice':
      return [c.question, ...c.options.map((o) => `- ${o.label}${suffix(' — ', o.detail)}`)];
    case 'form':
      return titled(c.title, [...(c.intro ? [c.intro] : []), ...c.fields.map((f) => `- ${withOptions(f.label, f.options)}`)]);
    case 'tabs':
      return c.tabs.flatMap((tab, i) => [
        ...(i > 0 ? [''] : []),
        `**${[tab.group, tab.sublabel, tab.label].filter(Boolean).join(' · ')}**`,
        ...tab.items.map((item) => `- ${item.title}${suffix(': ', item.text)}`),
        ...(tab.text ? [tab.text] : []),
      ]);
    case 'list':
      return titled(c.title, c.items.map((i) => `- **${i.title}**${suffix(' — ', i.text)}`));
    case 'timeline':
      return titled(c.title, c.items.map((i) => `- ${suffix('', i.label && `${i.label}: `)}**${i.title}**${suffix(' — ', i.text)}`));
    case 'steps':
      return titled(c.title, c.steps.map((s, i) => `${i + 1}. **${s.title}**${suffix(' — ', s.text)}`));
    case 'quiz':
      return titled(
        c.title,
        c.questions.flatMap((q, i) => [
          `${i + 1}. ${q.question}`,
          ...q.options.map((option) => `   - ${option}`),
          `   Resposta: ${q.options[q.answer]}${suffix(' — ', q.explanation)}`,
        ]),
      );
    case 'groups':
      return withNote(c.groups.map((g) => `- **${g.label}**: ${g.items.join(', ')}`), c.caption);
    case 'venn':
      return c.diagrams.map((d) => [d.label, d.caption].filter(Boolean).join(' — ')).filter(Boolean);
    case 'callout':
      return [`> ${suffix('', c.title && `**${c.title}** `)}${c.text}`];
    case 'actions':
      return [];
    case 'questions':
      return titled(c.title, [...(c.intro ? [c.intro] : []), ...c.questions.map((q, i) => `${i + 1}. ${withOptions(q.question, q.options)}`)]);
    case 'checklist':
      return titled(c.title, c.items.map((i) => `- [${i.done ? 'x' : ' '}] ${i.text}${suffix(' — ', i.note)}`));
    case 'flashcards':
      return titled(c.title, c.cards.map((card) => `- **${card.front}** — ${card.back}`));
    case 'compare':
      return withNote(titled(c.title, c.options.flatMap(compareLines)), c.note);
    case 'recommendations':
      return titled(
        c.title,
        c.items.map((i, n) => `${c.ranked ? `${n + 1}.` : '-'} **${i.title}**${suffix(' (', i.meta && `${i.meta})`)}${suffix(' — ', i.text)}`),
      );
    case 'calculator':
      return withNote(titled(c.title, calculatorLines(c)), c.note);
  }
}

export function blockToMarkdown(record: BlockRecord): string {
  return lines(record).join('\n');
}

const openingFence = '```vebo-ui';
const closingFence = /^```[ \t]*$/;

// A streaming reply is flattened again at every piece that arrives; its settled blocks are
// converted once.
const converted = fifoCache<string, string>(64);

function markdownOfBody(body: string): string {
  let text = converted.get(body);
  if (text === undefined) {
    const record = parseGenerativeBlock(body);
    text = record ? blockToMarkdown(record) : '';
    converted.set(body, text);
  }
  return text;
}

// The reply with every generative block in its markdown form, and blocks that are no valid
// block removed. Only the exact lower-case tag at the start of a line counts here, while the
// renderer is more lenient: such a block stays in the text as written.
export function flattenGenerativeBlocks(text: string): string {
  if (!text.includes(openingFence)) return text;
  const source = text.split('\n');
  // The next closing fence line at or after each line, found once from the end.
  const nextClosing = new Int32Array(source.length + 1).fill(-1);
  for (let j = source.length - 1; j >= 0; j--) nextClosing[j] = closingFence.test(source[j]) ? j : nextClosing[j + 1];
  const kept: string[] = [];
  for (let i = 0; i < source.length; i++) {
    const end = source[i].startsWith(openingFence) ? nextClosing[i + 1] : -1;
    if (end === -1) {
      kept.push(source[i]);
      continue;
    }
    kept.push(markdownOfBody(source.slice(i + 1, end).join('\n')));
    i = end;
  }
  return kept.join('\n').replace(/\n{3,}/g, '\n\n').trim();
}
