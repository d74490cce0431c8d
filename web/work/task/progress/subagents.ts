// The subagents a task delegated to, gathered from its events: each with its goal, state, result
// and the log of what it did.
import type { WorkEvent } from '../../client/task-records';

export type SubagentState = 'a_correr' | 'concluido' | 'falhou' | 'parado';

export interface SubagentEntry {
  seq: number;
  texto: string;
  erro?: boolean;
}

export interface Subagent {
  id: string;
  objetivo: string;
  estado: SubagentState | string;
  resultado?: string;
  passos?: number;
  registo: SubagentEntry[];
}

export const subagentStateLabels: Record<SubagentState, string> = {
  a_correr: 'A trabalhar',
  concluido: 'Concluído',
  falhou: 'Falhou',
  parado: 'Parado',
};

// In the order of their first appearance.
export function subagentsOf(events: WorkEvent[]): Subagent[] {
  const found = new Map<string, Subagent>();
  const named = (id: string, objetivo = ''): Subagent => {
    let agent = found.get(id);
    if (!agent) {
      agent = { id, objetivo, estado: 'a_correr', registo: [] };
      found.set(id, agent);
    }
    return agent;
  };
  for (const event of events) {
    if (event.tipo === 'subagente' && event.id) {
      if (event.fase === 'inicio') {
        named(event.id, event.objetivo ?? '');
        continue;
      }
      const agent = named(event.id, event.objetivo ?? '');
      agent.estado = event.estado ?? 'concluido';
      if (event.resultado !== undefined) agent.resultado = event.resultado;
      if (event.passos !== undefined) agent.passos = event.passos;
    } else if (event.subagente && event.tipo === 'passo') {
      named(event.subagente).registo.push({ seq: event.seq, texto: event.texto ?? '' });
    } else if (event.subagente && event.tipo === 'ferramenta' && event.fase === 'fim') {
      const texto = event.resultado ? `${event.rotulo ?? ''}: ${event.resultado}` : (event.rotulo ?? '');
      named(event.subagente).registo.push({ seq: event.seq, texto, ...(event.erro ? { erro: true } : {}) });
    }
  }
  return [...found.values()];
}
