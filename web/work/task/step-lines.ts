// One line of a task's step feed per event. This is the plain form: each kind of event gives its
// own text; the full step feed (icons per tool, details, files in lines) replaces `stepLineOf`.
import type { WorkEvent } from '../client/task-records';

export interface StepLine {
  key: string;
  icon: string;
  text: string;
  // A tool step that failed, offered for a retry.
  failed?: boolean;
}

const decisions: Record<string, string> = {
  aprovada: 'Aprovada',
  recusada: 'Recusada',
  expirada: 'A aprovação expirou',
  escalada: 'Escalada para ti',
};

export function stepLineOf(event: WorkEvent): StepLine | null {
  const key = `e${event.seq}`;
  switch (event.tipo) {
    case 'passo':
      return { key, icon: 'passo', text: event.texto ?? '' };
    case 'ferramenta':
      if (event.fase !== 'fim') return null;
      return { key, icon: 'ferramenta', text: event.rotulo || event.nome || '', failed: event.erro === true };
    case 'mensagem':
      if (event.final === true) return null;
      return { key, icon: event.autor === 'utilizador' ? 'utilizador' : 'agente', text: event.texto ?? '' };
    case 'pergunta':
      return { key, icon: 'pergunta', text: event.resposta !== undefined ? `${event.texto ?? ''} — ${event.resposta}` : (event.texto ?? '') };
    case 'aprovacao':
      if (event.fase !== 'decidida') return null;
      return { key, icon: 'aprovacao', text: [decisions[event.decisao ?? ''] ?? event.decisao, event.resumo].filter(Boolean).join(': ') };
    case 'ficheiro':
      return { key, icon: 'ficheiro', text: event.nome ? `Ficheiro criado: ${event.nome}` : '' };
    case 'controlo':
      return { key, icon: 'controlo', text: event.estado === 'pedido' ? (event.motivo ?? 'O agente pediu o browser') : '' };
    default:
      return null;
  }
}
