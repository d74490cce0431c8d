// The thread's cards: a file change with its diff, a subagent, and the plan.
import { Bot, Check, ChevronRight, Circle, CircleDot, FileCode, Loader2, Square } from 'lucide-react';
import { useMemo, useState } from 'react';
import { MarkdownView } from '../../../render/MarkdownView';
import { lineDiff } from '../../diff/line-diff';
import type { AgentItem, ChangeItem, ThreadItem } from '../thread-items';
import { DiffStat, DiffView, PathLabel } from './DiffView';

export function ChangeRow({ change, busy, onUndo }: { change: ChangeItem; busy: boolean; onUndo(id: string): void }) {
  const [open, setOpen] = useState(false);
  const from = change.span?.line ?? 0;
  const diff = useMemo(() => lineDiff(change.antes, change.depois, from), [change.antes, change.depois, from]);
  return (
    <div className="vb-code-change">
      <div className="vb-code-change-row">
        <button
          type="button"
          className="vb-code-change-toggle"
          aria-expanded={open}
          aria-label={`${open ? 'Fechar' : 'Ver'} a alteração a ${change.caminho}`}
          onClick={() => setOpen(!open)}
        >
          <ChevronRight size={13} className={open ? 'is-open' : undefined} aria-hidden="true" />
          <FileCode size={13} aria-hidden="true" />
          <PathLabel path={change.caminho} />
          <DiffStat added={diff.adicionadas} removed={diff.removidas} />
        </button>
        {change.revertida ? (
          <span className="vb-code-change-undone">Desfeita</span>
        ) : (
          <button type="button" className="vb-code-link" disabled={busy} onClick={() => onUndo(change.id)}>
            Desfazer
          </button>
        )}
      </div>
      {open ? <DiffView path={change.caminho} before={change.antes} after={change.depois} from={from} noHeading /> : null}
    </div>
  );
}

const statusLabels = { running: 'A trabalhar', completed: 'Concluído', failed: 'Falhou', cancelled: 'Parado' } as const;
const tokenFormat = new Intl.NumberFormat('pt-PT');

export function AgentCard({ item, onStop }: { item: AgentItem; onStop?: () => void }) {
  const { agent } = item;
  const tokens = agent.inputTokens + agent.outputTokens;
  const running = agent.status === 'running';
  return (
    <section className={`vb-code-agent is-${agent.status}`} aria-label={`Agente: ${agent.title}`}>
      <div className="vb-code-agent-title">
        <Bot size={14} aria-hidden="true" />
        <span>{agent.title}</span>
      </div>
      <div className="vb-code-agent-state">
        {running ? <Loader2 size={12} className="vb-spin" aria-hidden="true" /> : <Circle size={8} aria-hidden="true" />}
        <span>
          {statusLabels[agent.status]}
          {agent.tool ? ` · ${agent.tool}` : ''}
        </span>
        {running && onStop ? (
          <button type="button" className="vb-code-link" aria-label={`Parar agente ${agent.title}`} onClick={onStop}>
            <Square size={10} aria-hidden="true" /> Parar
          </button>
        ) : null}
      </div>
      <div className="vb-code-agent-meta">
        <span>Só leitura</span>
        <span>{Math.round(agent.elapsedMs / 1000)} s</span>
        {tokens > 0 ? <span>{tokenFormat.format(tokens)} tokens</span> : null}
      </div>
      {agent.output ? (
        <details className="vb-code-agent-output">
          <summary>Ver resultado</summary>
          <MarkdownView text={agent.output} />
        </details>
      ) : null}
    </section>
  );
}

type PlanItem = Extract<ThreadItem, { kind: 'plan' }>;

const todoMarks = {
  completed: <Check size={12} aria-label="feito" />,
  in_progress: <CircleDot size={12} aria-label="em curso" />,
  pending: <Circle size={12} aria-label="por fazer" />,
};

export function PlanCard({ item }: { item: PlanItem }) {
  const done = item.todos.filter((todo) => todo.status === 'completed').length;
  return (
    <section className="vb-code-plan">
      <h3>
        Plano {done} de {item.todos.length}
      </h3>
      <ol>
        {item.todos.map((todo, index) => (
          <li key={index} className={`is-${todo.status}`}>
            {todoMarks[todo.status]} <span>{todo.content}</span>
          </li>
        ))}
      </ol>
    </section>
  );
}
