// What may follow an ended task: a document made of its result, the result's own actions, going
// on with the task, and repeating it on a schedule.
import { useState } from 'react';
import { ResultActions } from './cards';
import { ScheduleForm } from '../schedules/ScheduleForm';
import type { TaskHandlers, TaskScene } from './task-scene';

const suggestions = {
  docx: { label: 'Criar documento Word', pedido: 'Cria um documento Word (docx) bem formatado com este resultado.' },
  xlsx: { label: 'Criar folha Excel', pedido: 'Cria uma folha de cálculo Excel (xlsx) com as tabelas e os números deste resultado.' },
  pptx: { label: 'Criar apresentação', pedido: 'Cria uma apresentação PowerPoint (pptx) com este resultado, um diapositivo por secção.' },
};

export function TaskFollowUp({ scene, handlers }: { scene: TaskScene; handlers: TaskHandlers }) {
  const { task, view, session, work, busy, canSend } = scene;
  const [repeatOpen, setRepeatOpen] = useState(false);
  const [repeatNotice, setRepeatNotice] = useState('');
  const suggestion = view.canContinue && view.displayState === 'done' && canSend ? view.suggestion : null;
  return (
    <>
      {suggestion && (
        <button type="button" className="vb-work-suggestion" disabled={busy} onClick={() => void handlers.send(suggestions[suggestion].pedido)}>
          {suggestions[suggestion].label}
        </button>
      )}
      {!view.active && view.current && view.resultText && (
        <ResultActions
          taskId={task.id}
          resultado={view.resultText}
          conversationId={task.conversationId ?? session?.conversationId ?? undefined}
          pedido={task.goal || undefined}
          onEditar={handlers.toComposer}
        />
      )}
      {view.canContinue && (
        <div className="vb-work-continue">
          {work.continue && (
            <button type="button" disabled={busy} onClick={handlers.continueTask}>
              Continuar
            </button>
          )}
          {work.agendamentos && !task.agendamento && (
            <button type="button" onClick={() => setRepeatOpen((was) => !was)}>
              Repetir esta tarefa…
            </button>
          )}
        </div>
      )}
      {repeatNotice && <p className="vb-work-notice">{repeatNotice}</p>}
      {repeatOpen && (
        <ScheduleForm
          inicial={{
            titulo: task.goal.replace(/\s+/g, ' ').trim().slice(0, 80),
            objetivo: task.goal,
            sites: [task.url ?? '', ...task.sites].filter((site) => site !== ''),
            conectores: task.conectoresPedidos,
            modoAprovacao: 'automatico',
            ...(task.sessionId ? { origemSessionId: task.sessionId } : {}),
          }}
          onGuardado={(schedule) => {
            setRepeatOpen(false);
            setRepeatNotice(`Agendada: ${schedule.descricao.toLowerCase()}. Vês e editas em Tarefas › Agendadas.`);
          }}
          onCancelar={() => setRepeatOpen(false)}
        />
      )}
    </>
  );
}
