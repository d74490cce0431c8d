// Creates or edits a scheduled task: what the agent does, when (a preset or a cron expression in a
// time zone, previewed as it is typed), how it asks for approval, and how it reports back.
import { useEffect, useId, useRef, useState } from 'react';
import { pinHeightWhileFocused } from '../../app/ui/fit-height';
import type { Schedule, ScheduleBody } from '../client/schedule-records';
import { ApprovalChoice, PhoneNotices, SessionAndModel } from './ScheduleChoices';
import { ScheduleWhen } from './ScheduleWhen';
import { draftComplete, initialDraft, scheduleBodyOf, type Draft } from './schedule-draft';
import { useCronPreview } from './use-cron-preview';
import { useScheduleSave } from './use-schedule-save';

export interface ScheduleFormProps {
  // A seed for a new schedule (a finished task's request, say).
  inicial?: Partial<ScheduleBody>;
  existente?: Schedule;
  onGuardado(schedule: Schedule): void;
  onCancelar(): void;
}

export function ScheduleForm({ inicial, existente, onGuardado, onCancelar }: ScheduleFormProps) {
  const [draft, setDraft] = useState(() => initialDraft(inicial, existente));
  const { saving, error, save } = useScheduleSave(existente, onGuardado);
  const form = useRef<HTMLFormElement>(null);
  const titleField = useRef<HTMLInputElement>(null);
  const preview = useCronPreview(draft.cron, draft.zona);
  const parts = {
    draft,
    change: (fields: Partial<Draft>) => setDraft((was) => ({ ...was, ...fields })),
    group: useId(),
  };
  const { change } = parts;

  useEffect(() => {
    form.current?.scrollIntoView?.({ block: 'start' });
    titleField.current?.focus({ preventScroll: true });
  }, []);

  return (
    <form
      ref={form}
      className="vb-schedule-form"
      aria-label={existente ? 'Editar tarefa agendada' : 'Nova tarefa agendada'}
      onSubmit={(event) => {
        event.preventDefault();
        void save(scheduleBodyOf(draft, existente ? undefined : inicial?.origemSessionId), preview.error);
      }}
      noValidate
    >
      <label className="vb-schedule-field">
        <span>Título</span>
        <input
          ref={titleField}
          required
          maxLength={80}
          placeholder="Ex.: Resumo das issues da manhã"
          value={draft.titulo}
          onChange={(event) => change({ titulo: event.target.value })}
        />
      </label>
      <label className="vb-schedule-field">
        <span>O que o agente deve fazer</span>
        <textarea
          required
          rows={3}
          maxLength={4000}
          {...pinHeightWhileFocused}
          placeholder="Ex.: Resume as issues novas do repositório e diz-me as urgentes."
          value={draft.objetivo}
          onChange={(event) => change({ objetivo: event.target.value })}
        />
      </label>
      <ScheduleWhen {...parts} preview={preview} />
      <ApprovalChoice {...parts} />
      <label className="vb-schedule-field">
        <span>Sites autorizados (opcional, um por linha)</span>
        <textarea
          rows={2}
          placeholder="https://www.exemplo.pt/painel"
          value={draft.sites}
          onChange={(event) => change({ sites: event.target.value })}
        />
      </label>
      <SessionAndModel {...parts} />
      <PhoneNotices {...parts} />
      {error && (
        <p className="vb-schedule-error" role="alert">
          {error}
        </p>
      )}
      <div className="vb-schedule-actions">
        <button type="button" className="vb-modal-btn" disabled={saving} onClick={onCancelar}>
          Cancelar
        </button>
        <button type="submit" className="vb-modal-btn vb-modal-btn-primary" disabled={saving || !draftComplete(draft)}>
          {saving ? 'A guardar…' : existente ? 'Guardar alterações' : 'Criar tarefa agendada'}
        </button>
      </div>
    </form>
  );
}
