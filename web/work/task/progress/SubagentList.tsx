// The subagents of a task, each folding open onto its result and its numbered log.
import { Check, CircleX, LoaderCircle, Square } from 'lucide-react';
import { useMemo } from 'react';
import type { WorkEvent } from '../../client/task-records';
import { subagentStateLabels, subagentsOf, type Subagent, type SubagentState } from './subagents';

function StateIcon({ estado }: { estado: string }) {
  if (estado === 'concluido') return <Check size={14} aria-hidden />;
  if (estado === 'falhou') return <CircleX size={14} aria-hidden />;
  if (estado === 'parado') return <Square size={14} aria-hidden />;
  return <LoaderCircle size={14} className="vb-spin" aria-hidden />;
}

function SubagentLog({ agent }: { agent: Subagent }) {
  if (agent.registo.length === 0) {
    return <p className="vb-passo-nota">{agent.estado === 'a_correr' ? 'A começar…' : 'Sem registo.'}</p>;
  }
  const count = agent.registo.length;
  return (
    <>
      <p className="vb-passo-nota">{`Registo · ${count} ${count === 1 ? 'passo' : 'passos'}`}</p>
      <ol className="vb-subagente-registo">
        {agent.registo.map((entry) => (
          <li key={entry.seq} data-erro={entry.erro || undefined}>
            {entry.texto}
          </li>
        ))}
      </ol>
    </>
  );
}

export function SubagentList({ eventos }: { eventos: WorkEvent[] }) {
  const agents = useMemo(() => subagentsOf(eventos), [eventos]);
  if (agents.length === 0) return null;
  const done = agents.filter((agent) => agent.estado === 'concluido').length;
  return (
    <section className="vb-work-subagentes" aria-label="Subagentes">
      <h3 className="vb-work-plano-titulo">{`Subagentes ${done}/${agents.length} concluídos`}</h3>
      {agents.map((agent) => (
        <details key={agent.id} className="vb-subagente" data-estado={agent.estado}>
          <summary className="vb-passo-linha">
            <StateIcon estado={agent.estado} />
            <span className="vb-passo-texto">{agent.objetivo || 'Subagente'}</span>
            <span className="vb-passo-host">{Object.hasOwn(subagentStateLabels, agent.estado) ? subagentStateLabels[agent.estado as SubagentState] : agent.estado}</span>
          </summary>
          <div className="vb-passo-corpo">
            {agent.resultado && <p>{agent.resultado}</p>}
            <SubagentLog agent={agent} />
          </div>
        </details>
      ))}
    </section>
  );
}
