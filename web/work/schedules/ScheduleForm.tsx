// Creates or edits a scheduled task: what the agent does, when (a preset or a cron expression in a
// time zone, previewed as it is typed), how it asks for approval, and how it reports back.
import { useEffect, useId, useMemo, useRef, useState, type FormEvent } from 'react';
import { useTransport } from '../../app/providers';
import type { ApprovalMode } from '../client/records';
import type { Brand, Schedule, ScheduleBody, SessionPolicy } from '../client/schedule-records';
import { workGroupsOf } from '../client/work-group';
import { cronPresets, defaultTimeZone, scheduleTimeZones } from './cron';
import { useCronPreview } from './use-cron-preview';

export interface ScheduleFormProps {
  // A seed for a new schedule (a finished task's request, say).
  inicial?: Partial<ScheduleBody>;
  existente?: Schedule;
  onGuardado(schedule: Schedule): void;
  onCancelar(): void;
}

interface Draft {
  titulo: string;
  objetivo: string;
  cron: string;
  custom: boolean;
  zona: string;
  modo: ApprovalMode;
  marca: Brand;
  sites: string;
  conectores: string[] | null;
  politica: SessionPolicy;
  avisoFim: boolean;
  avisoPrecisa: boolean;
}

const isPreset = (cron: string) => cronPresets.some((preset) => preset.cron === cron);

function initialDraft(inicial: Partial<ScheduleBody> = {}, existente?: Schedule): Draft {
  const from: Partial<ScheduleBody> = existente
    ? { ...existente, cron: existente.gatilho.cron, fusoHorario: existente.gatilho.fusoHorario }
    : inicial;
  const cron = from.cron ?? cronPresets[0].cron;
  return {
    titulo: from.titulo ?? '',
    objetivo: from.objetivo ?? '',
    cron,
    custom: from.cron !== undefined && !isPreset(cron),
    zona: from.fusoHorario ?? defaultTimeZone,
    modo: from.modoAprovacao ?? 'automatico',
    marca: from.marca ?? 'lirvo',
    sites: (from.sites ?? []).join('\n'),
    conectores: from.conectores ?? null,
    politica: from.politicaSessao ?? 'nova',
    avisoFim: from.avisos?.fim ?? true,
    avisoPrecisa: from.avisos?.precisaDeMim ?? true,
  };
}

export function sitesOf(text: string): string[] {
  return text
    .split(/[\s,]+/)
    .map((site) => site.trim())
    .filter((site) => site !== '');
}

function zoneLabel(zone: string): string {
  return zone === defaultTimeZone ? `Lisboa (${zone})` : zone;
}

export function ScheduleForm({ inicial, existente, onGuardado, onCancelar }: ScheduleFormProps) {
  const schedules = workGroupsOf(useTransport()).work?.agendamentos;
  const [draft, setDraft] = useState(() => initialDraft(inicial, existente));
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState('');
  const savingNow = useRef(false);
  const form = useRef<HTMLFormElement>(null);
  const titleField = useRef<HTMLInputElement>(null);
  const preview = useCronPreview(draft.cron, draft.zona);
  const zones = useMemo(() => scheduleTimeZones(draft.zona), [draft.zona]);
  const ids = useId();
  const change = (fields: Partial<Draft>) => setDraft((was) => ({ ...was, ...fields }));

  useEffect(() => {
    form.current?.scrollIntoView?.({ block: 'start' });
    titleField.current?.focus({ preventScroll: true });
  }, []);

  const canSubmit = !saving && draft.titulo.trim() !== '' && draft.objetivo.trim().length >= 3;

  async function save(event: FormEvent) {
    event.preventDefault();
    if (savingNow.current || !schedules) return;
    setError('');
    if (preview.error !== null) {
      setError(preview.error);
      return;
    }
    const body: ScheduleBody = {
      titulo: draft.titulo.trim(),
      objetivo: draft.objetivo.trim(),
      cron: draft.cron,
      fusoHorario: draft.zona,
      modoAprovacao: draft.modo,
      marca: draft.marca,
      sites: sitesOf(draft.sites),
      conectores: draft.conectores,
      avisos: { fim: draft.avisoFim, precisaDeMim: draft.avisoPrecisa },
      politicaSessao: draft.politica,
    };
    if (!existente && inicial?.origemSessionId) body.origemSessionId = inicial.origemSessionId;
    savingNow.current = true;
    setSaving(true);
    try {
      onGuardado(existente ? await schedules.atualizar(existente.id, body) : await schedules.criar(body));
    } catch (failure) {
      setError(failure instanceof Error && failure.message ? failure.message : 'Não foi possível guardar.');
    } finally {
      savingNow.current = false;
      setSaving(false);
    }
  }

  const radio = <T extends string>(name: string, value: T, current: T, set: (value: T) => void) => ({
    type: 'radio' as const,
    name: `${ids}-${name}`,
    value,
    checked: current === value,
    onChange: () => set(value),
  });

  return (
    <form
      ref={form}
      className="vb-schedule-form"
      aria-label={existente ? 'Editar tarefa agendada' : 'Nova tarefa agendada'}
      onSubmit={(event) => void save(event)}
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
          placeholder="Ex.: Resume as issues novas do repositório e diz-me as urgentes."
          value={draft.objetivo}
          onChange={(event) => change({ objetivo: event.target.value })}
        />
      </label>

      <fieldset className="vb-schedule-when">
        <legend>Quando</legend>
        <div role="radiogroup" aria-label="Atalhos" className="vb-schedule-presets">
          {cronPresets.map((preset) => (
            <label key={preset.id} className="vb-schedule-option">
              <input
                {...radio('quando', preset.cron, draft.custom ? '' : draft.cron, (cron) => change({ cron, custom: false }))}
              />
              {preset.rotulo}
            </label>
          ))}
          <label className="vb-schedule-option">
            <input
              type="radio"
              name={`${ids}-quando`}
              checked={draft.custom}
              onChange={() => change({ custom: true })}
            />
            Personalizado (cron)
          </label>
        </div>
        {draft.custom && (
          <label className="vb-schedule-field">
            <span>Expressão cron (minuto hora dia mês dia-da-semana)</span>
            <input
              className="vb-schedule-cron"
              spellCheck={false}
              autoComplete="off"
              autoCapitalize="off"
              aria-invalid={preview.error !== null}
              value={draft.cron}
              onChange={(event) => change({ cron: event.target.value })}
            />
          </label>
        )}
        <label className="vb-schedule-field">
          <span>Fuso horário</span>
          <select value={draft.zona} onChange={(event) => change({ zona: event.target.value })}>
            {zones.map((zone) => (
              <option key={zone} value={zone}>
                {zoneLabel(zone)}
              </option>
            ))}
          </select>
        </label>
        <div className="vb-schedule-preview" aria-live="polite">
          {preview.error !== null ? (
            <p role="alert">{preview.error}</p>
          ) : (
            <>
              <strong>{preview.description}</strong>
              <p>Próximas execuções: {preview.runs.length > 0 ? preview.runs.join(' · ') : '—'}</p>
            </>
          )}
        </div>
      </fieldset>

      <fieldset className="vb-schedule-choice">
        <legend>Aprovação das ações</legend>
        <label className="vb-schedule-option">
          <input {...radio<ApprovalMode>('modo', 'automatico', draft.modo, (modo) => change({ modo }))} />
          <span>
            <strong>Automático (recomendado)</strong> — o revisor aprova o que é de rotina; apagar e pagar pedem-te sempre.
          </span>
        </label>
        <label className="vb-schedule-option">
          <input {...radio<ApprovalMode>('modo', 'manual', draft.modo, (modo) => change({ modo }))} />
          <span>
            <strong>Manual</strong> — a execução pausa em cada ação e avisa-te para aprovares.
          </span>
        </label>
      </fieldset>

      <label className="vb-schedule-field">
        <span>Sites autorizados (opcional, um por linha)</span>
        <textarea
          rows={2}
          placeholder="https://www.exemplo.pt/painel"
          value={draft.sites}
          onChange={(event) => change({ sites: event.target.value })}
        />
      </label>

      <div className="vb-schedule-pair">
        <fieldset className="vb-schedule-choice">
          <legend>Sessão</legend>
          <label className="vb-schedule-option">
            <input {...radio<SessionPolicy>('sessao', 'nova', draft.politica, (politica) => change({ politica }))} />
            Nova sessão por execução
          </label>
          <label className="vb-schedule-option">
            <input {...radio<SessionPolicy>('sessao', 'continuar', draft.politica, (politica) => change({ politica }))} />
            Continuar a mesma sessão
          </label>
        </fieldset>
        <fieldset className="vb-schedule-choice">
          <legend>Modelo</legend>
          <label className="vb-schedule-option">
            <input {...radio<Brand>('marca', 'lirvo', draft.marca, (marca) => change({ marca }))} />
            Vebo Lirvo
          </label>
          <label className="vb-schedule-option">
            <input {...radio<Brand>('marca', 'ruvel', draft.marca, (marca) => change({ marca }))} />
            Vebo Ruvel (mais barato)
          </label>
        </fieldset>
      </div>

      <fieldset className="vb-schedule-choice">
        <legend>Avisos no telemóvel</legend>
        <label className="vb-schedule-option">
          <input type="checkbox" checked={draft.avisoFim} onChange={(event) => change({ avisoFim: event.target.checked })} />
          Quando uma execução termina
        </label>
        <label className="vb-schedule-option">
          <input
            type="checkbox"
            checked={draft.avisoPrecisa}
            onChange={(event) => change({ avisoPrecisa: event.target.checked })}
          />
          Quando precisa de mim (aprovação ou pergunta)
        </label>
      </fieldset>

      {error && (
        <p className="vb-schedule-error" role="alert">
          {error}
        </p>
      )}
      <div className="vb-schedule-actions">
        <button type="button" className="vb-modal-btn" disabled={saving} onClick={onCancelar}>
          Cancelar
        </button>
        <button type="submit" className="vb-modal-btn vb-modal-btn-primary" disabled={!canSubmit}>
          {saving ? 'A guardar…' : existente ? 'Guardar alterações' : 'Criar tarefa agendada'}
        </button>
      </div>
    </form>
  );
}
