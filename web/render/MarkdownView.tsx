// The renderer of message text: a leading reasoning section, then the blocks of the program's own
// reduced markdown, each built element by element. While a reply streams only its last blocks
// change: the split of the settled text is kept, settled blocks sit in groups that never change
// (React skips each group whole), and each block is memoised on its source, so only the blocks
// still being written render again. A long reply is laid out a bounded piece at a time (see
// bounds.ts): the text past the pieces shown is neither split nor laid out.
import { createContext, createElement, Fragment, memo, useContext, useMemo, useRef, useState, type ReactNode } from 'react';
import { fifoCache } from '../app/ui/fifo-cache';
import { BlockSplitter } from './block-split';
import { blockKind, displayTex, fenceParts, fenceSourceFrom, isGenerativeInfo, type BlockRecord } from './blocks';
import { fitBlocks, maxTableColumns, pieceCost } from './bounds';
import { CodeBlock } from './CodeBlock';
import { Fold } from './Fold';
import { FormulaBudgetContext, newFormulaBudget, useFormulaBudget } from './formula-budget';
import { GenerativeBlock } from './generative';
import { renderInline } from './inline';
import { parseList, taskOf, type ListNode } from './lists';
import { MathView } from './MathView';
import { normaliseThinking } from './reasoning-tags';
import { ReasoningBlock } from './ReasoningBlock';
import { StreamingContext, WorkLaterContext } from './streaming-context';
import { parseTable, plainLabel } from './tables';

const OPEN = '<think>';
const CLOSE = '</think>';
const noAnswerNote =
  'A resposta não chegou a ser escrita — o modelo ficou pelo raciocínio. Tenta enviar outra vez.';

interface MarkdownViewProps {
  text: string;
  streaming?: boolean;
  chave?: string;
}

interface ReasoningSection {
  content: string;
  closed: boolean;
}

function reasoningOf(text: string): { reasoning: ReasoningSection | null; rest: string } {
  const { texto } = normaliseThinking(text);
  if (!texto.startsWith(OPEN)) return { reasoning: null, rest: texto };
  const close = texto.indexOf(CLOSE);
  if (close === -1) return { reasoning: { content: texto.slice(OPEN.length), closed: false }, rest: '' };
  return {
    reasoning: { content: texto.slice(OPEN.length, close).trim(), closed: true },
    rest: texto.slice(close + CLOSE.length).replace(/^\n+/, ''),
  };
}

// How many pieces of a reply the reader asked to see, by message: the reply keeps them when it
// renders again elsewhere (the stored message in place of the one being written).
const piecesShown = fifoCache<string, number>(200);

// The whole text of the reply, for a fence shown in part whose copy button copies all its code.
const WholeTextContext = createContext<() => string>(() => '');

export function MarkdownView({ text, streaming = false, chave }: MarkdownViewProps) {
  const { reasoning, rest } = useMemo(() => reasoningOf(text), [text]);
  const splitter = useRef<BlockSplitter | null>(null);
  splitter.current ??= new BlockSplitter();
  const whole = useRef(rest);
  whole.current = rest;
  const [wholeText] = useState(() => () => whole.current);
  const outerBudget = useFormulaBudget();
  const [ownBudget] = useState(newFormulaBudget);
  // Only the text the pieces shown so far can hold is split and laid out (a character costs at
  // least one): what arrives past it costs nothing while it streams.
  const [pieces, setPieces] = useState(() => (chave !== undefined ? piecesShown.get(chave) : undefined) ?? 1);
  const showMore = () =>
    setPieces((n) => {
      if (chave !== undefined) piecesShown.set(chave, n + 1);
      return n + 1;
    });
  const budget = pieces * pieceCost;
  const laidOut = rest.length > budget ? rest.slice(0, budget) : rest;
  const groups = splitter.current.split(laidOut, streaming || laidOut !== rest);
  const fit = useMemo(() => fitBlocks(groups, pieces), [groups, pieces]);
  const cutShort = laidOut.length < rest.length;
  const shown = useMemo(() => withWholeFence(fit.groups, cutShort ? laidOut.length : -1), [fit.groups, cutShort, laidOut.length]);
  // A reply that has only sent the first characters of "<think>" so far shows nothing yet.
  if (streaming && text.length > 0 && text.length < OPEN.length && OPEN.startsWith(text)) return null;
  return (
    <StreamingContext.Provider value={streaming}>
      {reasoning && <ReasoningBlock content={reasoning.content} closed={reasoning.closed || !streaming} chave={chave} />}
      {reasoning && !reasoning.closed && !streaming && (
        <p className="vb-sem-resposta" role="status">
          {noAnswerNote}
        </p>
      )}
      <WholeTextContext.Provider value={wholeText}>
        <FormulaBudgetContext.Provider value={outerBudget ?? ownBudget}>
          {shown.map((blocks, g) => (
            <BlockGroup key={g} blocks={blocks} first={g === 0} streaming={streaming} />
          ))}
        </FormulaBudgetContext.Provider>
      </WholeTextContext.Provider>
      {(fit.cut || cutShort) && (
        <Fold shown={shownLength(fit.groups, fit.cut, laidOut)} total={rest.length} onMore={showMore} />
      )}
    </StreamingContext.Provider>
  );
}

// When the text laid out stops inside a fence, that fence is the last block and its source the end
// of the text laid out: it learns where it starts in the whole text.
function withWholeFence(groups: BlockRecord[][], laidOutLength: number): BlockRecord[][] {
  const last = groups.at(-1)?.at(-1);
  if (laidOutLength < 0 || !last || blockKind(last) !== 'fence') return groups;
  const marked = { source: last.source, from: laidOutLength - (last.whole ?? last.source).length };
  return [...groups.slice(0, -1), [...groups[groups.length - 1].slice(0, -1), marked]];
}

// About how many characters of the text the blocks shown hold.
function shownLength(groups: BlockRecord[][], cut: boolean, laidOut: string): number {
  if (!cut) return laidOut.length;
  let length = 0;
  for (const blocks of groups) for (const block of blocks) length += block.source.length + 1;
  return Math.min(length, laidOut.length);
}

// The first group's blocks sit in the bubble itself, so a short reply is laid out as it always
// was; each later group is a box of its own (see .vb-blocos), which the page lays out and paints
// as one piece while it is out of view.
// A group keeps the value of `streaming` it was built with for the formulas and code in it (see
// WorkLaterContext): no provider of that value ever changes, so the end of a reply renders none of
// them again.
const BlockGroup = memo(function BlockGroup(props: { blocks: BlockRecord[]; first: boolean; streaming: boolean }) {
  const { blocks, first } = props;
  const [workLater] = useState(props.streaming);
  const rendered = (
    <WorkLaterContext.Provider value={workLater}>
      {blocks.map((block, i) => (
        <Block key={i} source={block.source} mat={block.mat} whole={block.whole} from={block.from} />
      ))}
    </WorkLaterContext.Provider>
  );
  return first ? rendered : <div className="vb-blocos">{rendered}</div>;
});

const Block = memo(function Block(record: BlockRecord) {
  const { source } = record;
  const lines = source.split('\n');
  switch (blockKind(record)) {
    case 'maths':
      return <MathView tex={displayTex(source)} bloco aEscrever={record.mat === 'aberta'} />;
    case 'fence':
      return <Fenced record={record} />;
    case 'heading':
      return <Heading line={lines[0]} />;
    case 'rule':
      return <hr className="vb-hr" />;
    case 'list':
      return <Lists lists={parseList(source)} />;
    case 'quote':
      return <blockquote className="vb-quote">{linesInline(lines.map((line) => line.replace(/^\s*> ?/, '')))}</blockquote>;
    case 'table':
      return <Table source={source} />;
    case 'paragraph':
      return <p className="vb-paragraph">{linesInline(lines)}</p>;
  }
});

// Each line rendered inline, with a visible break between lines.
function linesInline(lines: string[]): ReactNode[] {
  return lines.map((line, i) => (
    <Fragment key={i}>
      {i > 0 && <br />}
      {inGroups(renderInline(line))}
    </Fragment>
  ));
}

// A line's inline nodes in keyed groups. When a paragraph shown in part is shown further, React
// places each new node on its own and looks past every other new node for its place: tens of
// thousands of marks cost seconds, where placing a group at a time costs little.
const groupNodes = 256;
function inGroups(nodes: ReactNode[]): ReactNode[] {
  const groups: ReactNode[] = [];
  for (let from = 0; from < nodes.length; from += groupNodes) {
    groups.push(<Fragment key={from}>{nodes.slice(from, from + groupNodes)}</Fragment>);
  }
  return groups;
}

function Fenced({ record }: { record: BlockRecord }) {
  const { info, closed, body } = fenceParts(record.source);
  const wholeText = useContext(WholeTextContext);
  if (isGenerativeInfo(info)) return <GenerativeBlock fonte={body} fechado={closed} />;
  const { whole, from } = record;
  // A fence shown in part copies all its code, read only when asked for.
  const wholeCode =
    from !== undefined
      ? () => fenceParts(fenceSourceFrom(wholeText(), from)).body
      : whole !== undefined
        ? () => fenceParts(whole).body
        : undefined;
  return <CodeBlock lang={info} code={body} wholeCode={wholeCode} />;
}

const isWhite = (ch: string) => /\s/.test(ch);

// A heading line's level and title: "#" to "######", white space, the title, then optional
// trailing "#" and white space, which are dropped. Read from both ends without backtracking, so a
// long run of "#" or blanks costs one pass. A title holding a line terminator other than "\n" is no
// heading title, and the whole line stands as the title.
function headingOf(line: string): { level: number; title: string } {
  let level = 0;
  while (level < 6 && line[level] === '#') level++;
  let start = level;
  while (start < line.length && isWhite(line[start])) start++;
  let end = line.length;
  while (end > start && isWhite(line[end - 1])) end--;
  while (end > start && line[end - 1] === '#') end--;
  const title = line.slice(start, end);
  if (start === level || /[\r\u2028\u2029]/.test(title)) return { level: 1, title: line };
  return { level, title: title.trim() };
}

function Heading({ line }: { line: string }) {
  const { level, title } = headingOf(line);
  // Headings sit two levels below the markdown level: the message lives under the page's own.
  return createElement(`h${Math.min(6, level + 2)}`, { className: 'vb-heading' }, ...renderInline(title));
}

function Lists({ lists }: { lists: ListNode[] }) {
  return lists.map((list, i) => <ListView key={i} list={list} />);
}

function ListView({ list }: { list: ListNode }) {
  const items = list.items.map((item, i) => {
    const text = item.text.join(' ');
    const task = taskOf(text);
    const nested = item.children.map((child, j) => <ListView key={`l${j}`} list={child} />);
    if (task) {
      return (
        <li key={i} className="vb-task" data-feito={task.feito}>
          <span className="vb-task-box" aria-hidden="true" />
          {renderInline(task.rest)}
          {nested}
        </li>
      );
    }
    return (
      <li key={i}>
        {renderInline(text)}
        {nested}
      </li>
    );
  });
  return list.ordered ? (
    <ol className="vb-list vb-list-ol" start={list.start}>
      {items}
    </ol>
  ) : (
    <ul className="vb-list">{items}</ul>
  );
}

// The cells of a row past the last column laid out, as plain text.
const restOfRow = (row: string[]) => row.slice(maxTableColumns).join(' | ');

function Table({ source }: { source: string }) {
  const table = parseTable(source);
  const align = (column: number) => {
    const alignment = table.alignments[column];
    return alignment ? { textAlign: alignment } : undefined;
  };
  const labels = table.header?.slice(0, maxTableColumns).map(plainLabel) ?? [];
  return (
    <div
      className="vb-table-wrap"
      tabIndex={0}
      role="region"
      aria-label="Tabela (rola na horizontal)"
      data-empilha={table.stacked ? '' : undefined}
    >
      <table className="vb-table">
        {table.header && (
          <thead>
            <tr>
              {table.header.slice(0, maxTableColumns).map((cell, c) => (
                <th key={c} style={align(c)}>
                  {renderInline(cell)}
                </th>
              ))}
              {table.header.length > maxTableColumns && <th className="vb-table-resto">{restOfRow(table.header)}</th>}
            </tr>
          </thead>
        )}
        <tbody>
          {table.body.map((row, r) => (
            <tr key={r}>
              {row.slice(0, maxTableColumns).map((cell, c) => (
                <td key={c} style={align(c)} data-rotulo={labels[c] || undefined}>
                  {renderInline(cell)}
                </td>
              ))}
              {row.length > maxTableColumns && <td className="vb-table-resto">{restOfRow(row)}</td>}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
