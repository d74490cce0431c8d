import { useMemo, useState } from 'react';
import { lineDiff, type DiffBlock } from '../../diff/line-diff';

export function DiffStat({ added, removed }: { added: number; removed: number }) {
  return (
    <span className="vb-code-diffstat">
      {added > 0 ? <span className="is-added">+{added}</span> : null}
      {removed > 0 ? <span className="is-removed">{'\u2212'}{removed}</span> : null}
    </span>
  );
}

export function PathLabel({ path }: { path: string }) {
  const cut = path.lastIndexOf('/') + 1;
  return (
    <span className="vb-code-path" title={path}>
      {cut > 0 ? <span className="vb-code-path-dir">{path.slice(0, cut)}</span> : null}
      {path.slice(cut)}
    </span>
  );
}

// The hunks cut to at most `max` lines: whole hunks in order, the last one shortened.
export function cutBlocks(blocks: readonly DiffBlock[], max: number): DiffBlock[] {
  const kept: DiffBlock[] = [];
  let left = max;
  for (const block of blocks) {
    if (left <= 0) break;
    kept.push(block.linhas.length <= left ? block : { ...block, linhas: block.linhas.slice(0, left) });
    left -= block.linhas.length;
  }
  return kept;
}

const marks = { adicionada: '+', removida: '\u2212', contexto: ' ' } as const;

export interface DiffViewProps {
  path: string;
  before: string;
  after: string;
  // The file's lines before the texts, when they are only the part of the file that changed.
  from?: number;
  maxLines?: number;
  noHeading?: boolean;
}

// Even "Ver as N linhas" draws no more than these: a page of a million rows would hold the app.
export const shownLinesLimit = 2_000;

export function DiffView({ path, before, after, from = 0, maxLines = 60, noHeading = false }: DiffViewProps) {
  const diff = useMemo(() => lineDiff(before, after, from), [before, after, from]);
  const [all, setAll] = useState(false);
  const lineCount = diff.blocos.reduce((sum, block) => sum + block.linhas.length, 0);
  if (diff.semAlteracoes) {
    return (
      <div className="vb-code-diff">
        {noHeading ? null : (
          <div className="vb-code-diff-heading">
            <PathLabel path={path} />
          </div>
        )}
        <p className="vb-code-diff-empty">sem alterações</p>
      </div>
    );
  }
  const long = lineCount > maxLines;
  const cut = long && all && lineCount > shownLinesLimit;
  const blocks = long ? cutBlocks(diff.blocos, all ? shownLinesLimit : maxLines) : diff.blocos;
  return (
    <div className="vb-code-diff">
      {noHeading ? null : (
        <div className="vb-code-diff-heading">
          <PathLabel path={path} />
          <DiffStat added={diff.adicionadas} removed={diff.removidas} />
        </div>
      )}
      {diff.truncado ? <p className="vb-code-diff-note">Mudança grande demais para alinhar linha a linha — mostra-se o bloco inteiro.</p> : null}
      <div className="vb-code-diff-lines" role="table">
        {blocks.map((block, index) => (
          <div key={index} role="rowgroup">
            {index > 0 ? <div className="vb-code-diff-gap">⋯</div> : null}
            {block.linhas.map((line, k) => (
              <div key={k} role="row" className={`vb-code-diff-line is-${line.tipo}`}>
                <span className="vb-code-diff-num">{line.antes ?? ''}</span>
                <span className="vb-code-diff-num">{line.depois ?? ''}</span>
                <span className="vb-code-diff-mark">{marks[line.tipo]}</span>
                <span className="vb-code-diff-text">{line.texto === '' ? ' ' : line.texto}</span>
              </div>
            ))}
          </div>
        ))}
      </div>
      {cut ? <p className="vb-code-diff-note">Mostram-se só as primeiras {shownLinesLimit} linhas.</p> : null}
      {long ? (
        <button type="button" className="vb-code-link" onClick={() => setAll(!all)}>
          {all ? 'Mostrar menos' : `Ver as ${lineCount} linhas`}
        </button>
      ) : null}
    </div>
  );
}
