// What a task's event list says on its own: the newest event of a kind, how the task ended, the
// reply being written, the time it spans, whether it was resumed, its step lines and its sources.
import type { WorkSessionSummary } from '../client/records';
import type { WorkEvent, WorkTask } from '../client/task-records';
import { isResumeMarker, stepLineOf, type FeedLine, type StepLineData } from './progress/step-line';
import { withoutNothingCreated, type FileCounts } from './task-text';

export interface TerminalState {
  estado: 'done' | 'error' | 'stopped';
  motivo?: string;
  nota?: string;
  resumo?: string;
}

const terminalStates = new Set(['done', 'error', 'stopped']);
export const textOrUndefined = (value: unknown) => (typeof value === 'string' ? value : undefined);

export function newest<T>(events: WorkEvent[], pick: (event: WorkEvent) => T | null | undefined | false): T | null {
  for (let index = events.length - 1; index >= 0; index--) {
    const found = pick(events[index]);
    if (found) return found;
  }
  return null;
}

export function terminalFromEvents(
  taskId: string,
  events: WorkEvent[],
  session: WorkSessionSummary | null,
): TerminalState | null {
  const event = newest(events, (e) => e.tipo === 'estado' && (e.tarefa === undefined || e.tarefa === taskId) && e);
  if (event) {
    if (!terminalStates.has(event.estado ?? '')) return null;
    return {
      estado: event.estado as TerminalState['estado'],
      motivo: textOrUndefined(event.motivo),
      nota: textOrUndefined(event.nota),
      resumo: textOrUndefined(event.resumo),
    };
  }
  if (session?.tarefa === taskId && terminalStates.has(session.estado)) return { estado: session.estado as TerminalState['estado'] };
  return null;
}

// The reply the agent is writing, from its "resposta" events.
export function replyBeingWritten(events: WorkEvent[]): string {
  let id: string | null = null;
  let text = '';
  for (const event of events) {
    if (event.tipo === 'mensagem' && event.autor === 'agente' && event.final === true) {
      id = null;
      text = '';
    } else if (event.tipo === 'resposta') {
      const since = event.desde ?? 0;
      if (event.fase === 'descartada') {
        if (event.id === id) {
          id = null;
          text = '';
        }
      } else if (event.id !== id) {
        if (since === 0) {
          id = event.id ?? null;
          text = event.texto ?? '';
        }
      } else if (since <= text.length) {
        text = text.slice(0, since) + (event.texto ?? '');
      }
    }
  }
  return text;
}

export function spanOf(events: WorkEvent[], startedAt: string): { start: number; end: number } | null {
  let start = Number.isFinite(Date.parse(startedAt)) ? Date.parse(startedAt) : Infinity;
  let latest = -Infinity;
  let ended = -Infinity;
  for (const event of events) {
    const at = Date.parse(event.em);
    if (!Number.isFinite(at)) continue;
    if (at < start) start = at;
    if (at > latest) latest = at;
    if (event.tipo === 'estado' && !['queued', 'running', 'approval', 'a_espera'].includes(event.estado ?? '') && at > ended) ended = at;
  }
  if (!Number.isFinite(start)) return null;
  const end = Number.isFinite(ended) ? ended : latest;
  return { start, end: Math.max(start, end) };
}

// Resumed: a resume marker, or work again after an interruption.
export function wasResumed(events: WorkEvent[]): boolean {
  let resumed = false;
  let afterInterruption = false;
  for (const event of events) {
    if (isResumeMarker(event)) resumed = true;
    if (event.tipo === 'estado') {
      if (event.estado === 'interrupted') afterInterruption = true;
      else if (afterInterruption && (event.estado === 'running' || event.estado === 'queued')) resumed = true;
    }
  }
  return resumed;
}

const settledLines = new WeakMap<WorkEvent, StepLineData>();

export interface StepLineContext {
  task: WorkTask;
  session: WorkSessionSummary | null;
  // The user's own request, shown above the lines rather than among them.
  requestSeq: number | null;
  // The takeover request is drawn as its own card.
  takeoverShown: boolean;
  counts: FileCounts;
}

export function stepLines(events: WorkEvent[], { task, session, requestSeq, takeoverShown, counts }: StepLineContext): FeedLine[] {
  const openId = task.question?.id ?? (session?.estado === 'a_espera' ? session.pergunta?.id : undefined);
  const answered = new Set(events.filter((e) => e.tipo === 'pergunta' && e.resposta !== undefined).map((e) => e.id));
  const lastControl = newest(events, (e) => e.tipo === 'controlo' && e);
  const lines: FeedLine[] = [];
  for (const event of events) {
    if ((event.tipo === 'passo' || event.tipo === 'ferramenta') && event.subagente !== undefined) continue;
    if (event.tipo === 'mensagem' && event.autor === 'utilizador' && event.seq === requestSeq) continue;
    if (event.tipo === 'pergunta' && event.resposta === undefined && (event.id === openId || answered.has(event.id))) continue;
    if (event === lastControl && event.estado === 'pedido' && takeoverShown) continue;
    const line = stepLineOf(event);
    if (!line) continue;
    const texto = withoutNothingCreated(line.texto, counts);
    if (!texto) continue;
    // The same event gives the same line object each time, so a settled line is not drawn again.
    const known = settledLines.get(event);
    const linha = known && known.texto === texto ? known : { ...line, texto };
    settledLines.set(event, linha);
    lines.push({ seq: event.seq, linha });
  }
  if (lines.length === 0) return task.steps.map((texto, index) => ({ seq: index, linha: { icon: 'passo', texto } }));
  return lines;
}

export function sourcesOf(events: WorkEvent[]): { url: string; titulo: string }[] {
  const seen = new Map<string, string>();
  for (const event of events) {
    if (event.tipo !== 'ferramenta' || event.fase !== 'fim' || event.erro || event.subagente !== undefined) continue;
    const data = event.dados;
    if (data?.tipo !== 'pagina' || typeof data.url !== 'string' || !/^https?:\/\//.test(data.url)) continue;
    if (!seen.has(data.url)) seen.set(data.url, typeof data.titulo === 'string' ? data.titulo : data.url);
    if (seen.size === 8) break;
  }
  return [...seen].map(([url, titulo]) => ({ url, titulo }));
}
