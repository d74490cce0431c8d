// The renderer of message text: a leading reasoning section, then the blocks of the program's own
// reduced markdown, each built element by element. While a reply streams only its last block
// changes, and each block is memoised on its source, so only that block renders again.
import { createElement, Fragment, memo, useMemo, type ReactNode } from 'react';
import { displayTex, isFenceLine, isHeadingLine, isThematicBreak, splitBlocks, type BlockRecord } from './blocks';
import { CodeBlock } from './CodeBlock';
import { GenerativeBlock } from './generative';
import { renderInline } from './inline';
import { parseList, taskOf, type ListNode } from './lists';
import { MathView } from './MathView';
import { normaliseThinking } from './reasoning-tags';
import { ReasoningBlock } from './ReasoningBlock';
import { StreamingContext } from './streaming-context';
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
  const blocks = useMemo(() => splitBlocks(rest, streaming), [rest, streaming]);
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
      {blocks.map((block, i) => (
        <Block key={i} source={block.source} mat={block.mat} />
      ))}
    </StreamingContext.Provider>
  );
}

const Block = memo(function Block({ source, mat }: BlockRecord) {
  if (mat) return <MathView tex={displayTex(source)} bloco aEscrever={mat === 'aberta'} />;
  const lines = source.split('\n');
  const first = lines[0];
  if (isFenceLine(first)) return <Fenced lines={lines} />;
  if (isHeadingLine(first)) return <Heading line={first} />;
  if (isThematicBreak(first)) return <hr className="vb-hr" />;
  if (/^\s*(?:[-*+]|\d+[.)])\s/.test(first)) return <Lists lists={parseList(source)} />;
  if (/^\s*>/.test(first)) {
    return <blockquote className="vb-quote">{linesInline(lines.map((line) => line.replace(/^\s*> ?/, '')))}</blockquote>;
  }
  if (/^\s*\|/.test(first)) return <Table source={source} />;
  return <p className="vb-paragraph">{linesInline(lines)}</p>;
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

function Heading({ line }: { line: string }) {
  const match = /^(#{1,6})\s+(.*?)#*\s*$/.exec(line);
  const level = match ? match[1].length : 1;
  const title = match ? match[2].trim() : line;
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
