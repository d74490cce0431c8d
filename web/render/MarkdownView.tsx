// The renderer of message text: a leading reasoning section, then the blocks of the program's own
// reduced markdown, each built element by element. While a reply streams only its last blocks
// change: the split of the settled text is kept, settled blocks sit in groups that never change
// (React skips each group whole), and each block is memoised on its source, so only the blocks
// still being written render again.
import { createElement, Fragment, memo, useMemo, useRef, useState, type ReactNode } from 'react';
import { BlockSplitter } from './block-split';
import { blockKind, displayTex, isFenceLine, type BlockRecord } from './blocks';
import { CodeBlock } from './CodeBlock';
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

export function MarkdownView({ text, streaming = false, chave }: MarkdownViewProps) {
  const { reasoning, rest } = useMemo(() => reasoningOf(text), [text]);
  const splitter = useRef<BlockSplitter | null>(null);
  splitter.current ??= new BlockSplitter();
  const groups = splitter.current.split(rest, streaming);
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
      {groups.map((blocks, g) => (
        <BlockGroup key={g} blocks={blocks} first={g === 0} streaming={streaming} />
      ))}
    </StreamingContext.Provider>
  );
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
        <Block key={i} source={block.source} mat={block.mat} />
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
      return <Fenced lines={lines} />;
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
      {renderInline(line)}
    </Fragment>
  ));
}

function Fenced({ lines }: { lines: string[] }) {
  const info = lines[0].trimStart().replace(/^`+/, '').trim();
  const closed = lines.length > 1 && isFenceLine(lines[lines.length - 1]);
  const body = lines.slice(1, closed ? -1 : undefined).join('\n');
  if (info.toLowerCase() === 'vebo-ui') return <GenerativeBlock fonte={body} fechado={closed} />;
  return <CodeBlock lang={info} code={body} />;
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

function Table({ source }: { source: string }) {
  const table = parseTable(source);
  const align = (column: number) => {
    const alignment = table.alignments[column];
    return alignment ? { textAlign: alignment } : undefined;
  };
  const labels = table.header?.map(plainLabel) ?? [];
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
              {table.header.map((cell, c) => (
                <th key={c} style={align(c)}>
                  {renderInline(cell)}
                </th>
              ))}
            </tr>
          </thead>
        )}
        <tbody>
          {table.body.map((row, r) => (
            <tr key={r}>
              {row.map((cell, c) => (
                <td key={c} style={align(c)} data-rotulo={labels[c] || undefined}>
                  {renderInline(cell)}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
