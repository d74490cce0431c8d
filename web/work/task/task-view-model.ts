// Everything a task view shows, worked out in one pure function from what it knows: the task as
// last read, its session, the events taken in, the live view's last state and the files listed.
import { activeTaskStatuses, type ApprovalMode, type WorkQuestion, type WorkSessionSummary } from '../client/records';
import type { WorkEvent, WorkTask } from '../client/task-records';
import type { TaskEvents } from './merge-events';
import { isResumeMarker, stepLineOf, type FeedLine, type StepLineData } from './progress/step-line';
import {
  calmText,
  createdFilesText,
  withoutModelInstructions,
  withoutNothingCreated,
  type FileCounts,
} from './task-text';

// What the live view last reported (its own messages carry more).
export interface LiveState {
  controlador?: string;
  pedido?: { motivo?: string } | null;
  pagina?: string;
  [key: string]: unknown;
}

export interface TaskViewInput {
  taskId: string;
  task: WorkTask;
  session: WorkSessionSummary | null;
  events: TaskEvents;
  liveState: LiveState | null;
  files: { id: string; mime?: string }[];
  // The approval mode the composer holds for this task's session, when it holds one.
  composerMode: ApprovalMode | null;
}

interface TerminalState {
  estado: 'done' | 'error' | 'stopped';
  motivo?: string;
  nota?: string;
  resumo?: string;
}

export type Attention = 'controlo' | 'aprovacao' | 'pergunta' | 'espera';

export interface TaskViewModel {
  status: string;
  effectiveStatus: string;
  eventsOverride: boolean;
  active: boolean;
  current: boolean;
  displayState: string;
  approvalPending: boolean;
  userControls: boolean;
  takeoverRequest: { motivo: string; site: string } | null;
  takeoverNeeded: boolean;
  openQuestion: WorkQuestion | null;
  approvalMode: ApprovalMode;
  waitingOnUser: boolean;
  summaryCode: string | null;
  resultText: string;
  fileCounts: FileCounts;
  producedFiles: boolean;
  partial: boolean;
  errorText: string;
  endNote: string;
  calmNote: string;
  resumed: boolean;
  statusLabel: string;
  runningTool: { label: string; output: string } | null;
  thinkingLabel: string;
  reply: string;
  noBrowser: boolean;
  planProgress: { position: number; length: number } | null;
  span: { start: number; end: number } | null;
  canContinue: boolean;
  lines: FeedLine[];
  gaps: string[];
  sources: { url: string; titulo: string }[];
  suggestion: 'docx' | 'xlsx' | 'pptx' | null;
  attention: Attention | null;
  phaseKey: string;
}

export const taskStatusLabels: Record<string, string> = {
  queued: 'Na fila',
  running: 'A trabalhar',
  approval: 'À espera de ti',
  a_espera: 'À espera de ti',
  question: 'À espera de ti',
  done: 'Concluída',
  stopped: 'Parada',
  interrupted: 'Interrompida',
  error: 'Erro',
};

const stopReasons: Record<string, string> = {
  limite: 'Parou num limite',
  aprovacao_expirada: 'A aprovação expirou',
  recusada: 'Parada',
};

const endNotes: Record<string, string> = {
  imagens_parciais: 'Algumas imagens não foram criadas.',
  imagens_falharam: 'Nenhuma imagem foi criada.',
};

const filesProducedCodes = new Set(['ficheiros_prontos', 'imagens_parciais', 'com_avisos']);
const terminalStates = new Set(['done', 'error', 'stopped']);
const textOrUndefined = (value: unknown) => (typeof value === 'string' ? value : undefined);

function newest<T>(events: WorkEvent[], pick: (event: WorkEvent) => T | null | undefined | false): T | null {
  for (let index = events.length - 1; index >= 0; index--) {
    const found = pick(events[index]);
    if (found) return found;
  }
  return null;
}

function terminalFromEvents(taskId: string, events: WorkEvent[], session: WorkSessionSummary | null): TerminalState | null {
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
function replyBeingWritten(events: WorkEvent[]): string {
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

function hostOf(address: string | undefined): string {
  if (!address) return '';
  try {
    return new URL(address).host;
  } catch {
    return '';
  }
}

function spanOf(events: WorkEvent[], startedAt: string): { start: number; end: number } | null {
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

export function deriveTaskView(input: TaskViewInput): TaskViewModel {
  const { taskId, task, session, liveState } = input;
  const { events } = input.events;
  const status = task.estadoTarefa ?? task.status ?? 'queued';
  const statusActive = activeTaskStatuses.includes(status);
  const terminal = terminalFromEvents(taskId, events, session);
  const eventsOverride = !!terminal && statusActive;
  const effectiveStatus = eventsOverride ? terminal.estado : status;
  const active = activeTaskStatuses.includes(effectiveStatus);
  const current = !session || session.tarefa === taskId;
  const displayState = eventsOverride
    ? terminal.estado
    : current && task.estado
      ? task.estado
      : task.pausa
        ? 'a_espera'
        : effectiveStatus;
  const approvalPending = active && !!task.pending && task.status === 'approval' && effectiveStatus !== 'question';

  const lastControl = newest(events, (e) => e.tipo === 'controlo' && e);
  const userControls =
    active && (liveState ? liveState.controlador === 'utilizador' : lastControl?.estado === 'ativo');
  let takeoverRequest: TaskViewModel['takeoverRequest'] = null;
  if (active) {
    if (task.controlo) takeoverRequest = { motivo: task.controlo.motivo, site: task.controlo.site };
    else if (liveState?.pedido) takeoverRequest = { motivo: liveState.pedido.motivo ?? '', site: hostOf(liveState.pagina) };
    else if (lastControl?.estado === 'pedido') takeoverRequest = { motivo: lastControl.motivo ?? '', site: lastControl.site ?? '' };
  }
  const takeoverNeeded = !!takeoverRequest && !userControls;
  const openQuestion = task.question ?? (current && displayState === 'a_espera' ? (session?.pergunta ?? null) : null);
  const approvalMode = input.composerMode ?? task.approvalMode ?? 'manual';
  const waitingOnUser =
    active && (displayState === 'approval' || displayState === 'a_espera' || approvalPending || takeoverNeeded);

  const lastEstado = newest(events, (e) => e.tipo === 'estado' && e);
  const summaryCode = active
    ? null
    : (task.resumo ?? (eventsOverride ? terminal.resumo : undefined) ?? textOrUndefined(lastEstado?.resumo) ?? null);
  const finalMessage = newest(events, (e) => e.tipo === 'mensagem' && e.autor === 'agente' && e.final === true && e);
  const resultText = task.result || (eventsOverride ? (finalMessage?.texto ?? '') : '');

  const fileKinds = new Map<string, boolean>();
  for (const file of input.files) fileKinds.set(file.id, (file.mime ?? '').startsWith('image/'));
  for (const event of events) {
    if (event.tipo === 'ficheiro' && event.id) fileKinds.set(event.id, (event.mime ?? '').startsWith('image/'));
  }
  const images = [...fileKinds.values()].filter(Boolean).length;
  const fileCounts = { images, others: fileKinds.size - images };
  const producedFiles = fileKinds.size > 0 || (!!summaryCode && filesProducedCodes.has(summaryCode));
  const partial = !active && displayState === 'error' && (!!resultText || producedFiles);

  const errorText = active
    ? ''
    : withoutModelInstructions(task.error || (eventsOverride && terminal.estado === 'error' ? (terminal.motivo ?? '') : ''));
  const endNote =
    !active && displayState === 'done'
      ? withoutModelInstructions(
          task.nota ?? (eventsOverride ? terminal.nota : undefined) ?? (summaryCode ? endNotes[summaryCode] : undefined) ?? '',
        )
      : '';
  const stopReason = summaryCode ? stopReasons[summaryCode] : undefined;
  const calmNote =
    endNote || (errorText && (partial || stopReason))
      ? [producedFiles ? createdFilesText(fileCounts) : '', calmText(endNote || errorText, fileCounts)]
          .filter((part) => part !== '')
          .join('. ')
      : '';

  let resumed = false;
  let afterInterruption = false;
  for (const event of events) {
    if (isResumeMarker(event)) resumed = true;
    if (event.tipo === 'estado') {
      if (event.estado === 'interrupted') afterInterruption = true;
      else if (afterInterruption && (event.estado === 'running' || event.estado === 'queued')) resumed = true;
    }
  }

  const statusLabel = userControls
    ? 'Estás a controlar o browser'
    : waitingOnUser
      ? 'À espera de ti'
      : partial
        ? 'Parou antes do fim'
        : displayState === 'error' && stopReason
          ? stopReason
          : (taskStatusLabels[displayState] ?? displayState);

  const tool = newest(
    events,
    (e) => e.tipo === 'ferramenta' && e.subagente === undefined && (e.fase === 'inicio' || e.fase === 'fim') && e,
  );
  const runningTool =
    active && tool?.fase === 'inicio'
      ? { label: tool.rotulo ?? tool.nome ?? '', output: input.events.liveOutput[tool.chamada ?? ''] ?? '' }
      : null;
  const reply = replyBeingWritten(events);
  const anyWork = events.some(
    (e) => (e.tipo === 'passo' || e.tipo === 'ferramenta' || e.tipo === 'plano') && e.subagente === undefined,
  );
  const thinkingLabel =
    !active || waitingOnUser || runningTool
      ? ''
      : effectiveStatus === 'queued'
        ? 'Na fila, começa já a seguir'
        : reply && !task.result
          ? 'A escrever a resposta'
          : anyWork
            ? 'A pensar no próximo passo'
            : 'A pensar no primeiro passo';

  const plan = input.events.plan ?? (current ? session?.plano : null) ?? [];
  const next = plan.findIndex((item) => item.status === 'in_progress');
  const position = next !== -1 ? next : plan.findIndex((item) => item.status === 'pending');
  const planProgress =
    active && !waitingOnUser && position !== -1 ? { position: position + 1, length: plan.length } : null;

  const lines = stepLines(events, input, takeoverNeeded, fileCounts);
  const verification = (finalMessage?.verificacao ?? task.verificacao) as { lacunas?: unknown } | undefined;
  const gaps = Array.isArray(verification?.lacunas)
    ? verification.lacunas.filter((gap): gap is string => typeof gap === 'string' && gap.trim() !== '').slice(0, 3)
    : [];
  const suggested = textOrUndefined(finalMessage?.sugestao) ?? textOrUndefined(task.sugestao);
  const suggestion =
    fileKinds.size === 0 && (suggested === 'docx' || suggested === 'xlsx' || suggested === 'pptx') ? suggested : null;

  const attention: Attention | null = !current
    ? null
    : active
      ? takeoverNeeded
        ? 'controlo'
        : approvalPending
          ? 'aprovacao'
          : openQuestion
            ? 'pergunta'
            : displayState === 'approval' || displayState === 'a_espera'
              ? 'espera'
              : null
      : displayState === 'a_espera'
        ? openQuestion
          ? 'pergunta'
          : 'espera'
        : null;
  const phaseKey = !current
    ? ''
    : attention
      ? `espera:${attention}`
      : active
        ? 'trabalha'
        : displayState === 'done'
          ? 'concluida'
          : displayState === 'error'
            ? 'parada'
            : 'outra';

  return {
    status,
    effectiveStatus,
    eventsOverride,
    active,
    current,
    displayState,
    approvalPending,
    userControls,
    takeoverRequest,
    takeoverNeeded,
    openQuestion,
    approvalMode,
    waitingOnUser,
    summaryCode,
    resultText,
    fileCounts,
    producedFiles,
    partial,
    errorText,
    endNote,
    calmNote,
    resumed,
    statusLabel,
    runningTool,
    thinkingLabel,
    reply,
    noBrowser: task.url === '' && !task.screenshot && !events.some((e) => e.tipo === 'captura'),
    planProgress,
    span: spanOf(events, input.events.startedAt),
    canContinue: !active && current && !!task.sessionId && displayState !== 'a_espera',
    lines,
    gaps,
    sources: resultText ? sourcesOf(events) : [],
    suggestion,
    attention,
    phaseKey,
  };
}

const settledLines = new WeakMap<WorkEvent, StepLineData>();

function stepLines(
  events: WorkEvent[],
  input: TaskViewInput,
  takeoverShown: boolean,
  counts: FileCounts,
): FeedLine[] {
  const { task, session } = input;
  const openId = task.question?.id ?? (session?.estado === 'a_espera' ? session.pergunta?.id : undefined);
  const answered = new Set(events.filter((e) => e.tipo === 'pergunta' && e.resposta !== undefined).map((e) => e.id));
  const lastControl = newest(events, (e) => e.tipo === 'controlo' && e);
  const lines: FeedLine[] = [];
  for (const event of events) {
    if ((event.tipo === 'passo' || event.tipo === 'ferramenta') && event.subagente !== undefined) continue;
    if (event.tipo === 'mensagem' && event.autor === 'utilizador' && event.seq === input.events.requestSeq) continue;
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

function sourcesOf(events: WorkEvent[]): { url: string; titulo: string }[] {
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
