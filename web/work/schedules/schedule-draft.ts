// What the schedule form holds while it is filled in, where it starts from, and the body it sends.
import type { ApprovalMode } from '../client/records';
import type { Brand, Schedule, ScheduleBody, SessionPolicy } from '../client/schedule-records';
import { cronPresets, defaultTimeZone } from './cron';

export interface Draft {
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

export function initialDraft(inicial: Partial<ScheduleBody> = {}, existente?: Schedule): Draft {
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

export const draftComplete = (draft: Draft) => draft.titulo.trim() !== '' && draft.objetivo.trim().length >= 3;

// A new schedule keeps the session it was proposed from; an edited one keeps its own.
export function scheduleBodyOf(draft: Draft, origemSessionId?: string): ScheduleBody {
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
  if (origemSessionId) body.origemSessionId = origemSessionId;
  return body;
}

// What each part of the form is given: the draft, how to change it, and the form's own prefix for
// the names of its radio groups.
export interface DraftPartProps {
  draft: Draft;
  change(fields: Partial<Draft>): void;
  group: string;
}

export function radioProps<T extends string>(group: string, name: string, value: T, current: T, set: (value: T) => void) {
  return {
    type: 'radio' as const,
    name: `${group}-${name}`,
    value,
    checked: current === value,
    onChange: () => set(value),
  };
}
