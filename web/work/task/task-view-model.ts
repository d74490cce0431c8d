// Everything a task view shows, worked out in one pure function from what it knows: the task as
// last read, its session, the events taken in, the live view's last state and the files listed.
import { activeTaskStatuses, type ApprovalMode, type WorkQuestion, type WorkSessionSummary } from '../client/records';
import type { WorkEvent, WorkTask } from '../client/task-records';
import type { TaskEvents } from './merge-events';
import type { FeedLine } from './progress/step-line';
import { calmText, createdFilesText, withoutModelInstructions, type FileCounts } from './task-text';
import {
  newest,
  replyBeingWritten,
  sourcesOf,
  spanOf,
  stepLines,
  terminalFromEvents,
  textOrUndefined,
  wasResumed,
  type TerminalState,
} from './task-view-events';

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

// Where the task stands. `override`: how the events say it ended while the task as last read still
// says it works; the events are newer.
interface TaskState {
  status: string;
  effectiveStatus: string;
  override: TerminalState | null;
  active: boolean;
  current: boolean;
  displayState: string;
  approvalPending: boolean;
}

function stateOf({ taskId, task, session, events }: TaskViewInput): TaskState {
  const status = task.estadoTarefa ?? task.status ?? 'queued';
  const terminal = terminalFromEvents(taskId, events.events, session);
  const override = terminal && activeTaskStatuses.includes(status) ? terminal : null;
  const effectiveStatus = override?.estado ?? status;
  const active = activeTaskStatuses.includes(effectiveStatus);
  const current = !session || session.tarefa === taskId;
  const displayState = override
    ? override.estado
    : current && task.estado
      ? task.estado
      : task.pausa
        ? 'a_espera'
        : effectiveStatus;
  const approvalPending = active && !!task.pending && task.status === 'approval' && effectiveStatus !== 'question';
  return { status, effectiveStatus, override, active, current, displayState, approvalPending };
}

function hostOf(address: string | undefined): string {
  if (!address) return '';
  try {
    return new URL(address).host;
  } catch {
    return '';
  }
}

// Who drives the browser, and whether the agent asks the user to take it over.
function controlOf({ task, liveState, events }: TaskViewInput, active: boolean) {
  const lastControl = newest(events.events, (e) => e.tipo === 'controlo' && e);
  const userControls = active && (liveState ? liveState.controlador === 'utilizador' : lastControl?.estado === 'ativo');
  let takeoverRequest: TaskViewModel['takeoverRequest'] = null;
  if (active) {
    if (task.controlo) takeoverRequest = { motivo: task.controlo.motivo, site: task.controlo.site };
    else if (liveState?.pedido) takeoverRequest = { motivo: liveState.pedido.motivo ?? '', site: hostOf(liveState.pagina) };
    else if (lastControl?.estado === 'pedido') takeoverRequest = { motivo: lastControl.motivo ?? '', site: lastControl.site ?? '' };
  }
  return { userControls, takeoverRequest, takeoverNeeded: !!takeoverRequest && !userControls };
}

// The files the task made, images apart: those listed and those its events announced.
function fileCountsOf(input: TaskViewInput): FileCounts {
  const fileKinds = new Map<string, boolean>();
  for (const file of input.files) fileKinds.set(file.id, (file.mime ?? '').startsWith('image/'));
  for (const event of input.events.events) {
    if (event.tipo === 'ficheiro' && event.id) fileKinds.set(event.id, (event.mime ?? '').startsWith('image/'));
  }
  const images = [...fileKinds.values()].filter(Boolean).length;
  return { images, others: fileKinds.size - images };
}

const stopReasonOf = (summaryCode: string | null) => (summaryCode ? stopReasons[summaryCode] : undefined);

// How a finished task ended: its summary code, result, files, error and the calm note under it.
function outcomeOf(
  { task, events }: TaskViewInput,
  { active, displayState, override }: TaskState,
  finalMessage: WorkEvent | null,
  fileCounts: FileCounts,
) {
  const lastEstado = newest(events.events, (e) => e.tipo === 'estado' && e);
  const summaryCode = active ? null : (task.resumo ?? override?.resumo ?? textOrUndefined(lastEstado?.resumo) ?? null);
  const resultText = task.result || (override ? (finalMessage?.texto ?? '') : '');
  const producedFiles =
    fileCounts.images + fileCounts.others > 0 || (!!summaryCode && filesProducedCodes.has(summaryCode));
  const partial = !active && displayState === 'error' && (!!resultText || producedFiles);
  const errorText = active
    ? ''
    : withoutModelInstructions(task.error || (override?.estado === 'error' ? (override.motivo ?? '') : ''));
  const endNote =
    !active && displayState === 'done'
      ? withoutModelInstructions(task.nota ?? override?.nota ?? (summaryCode ? endNotes[summaryCode] : undefined) ?? '')
      : '';
  const calmNote =
    endNote || (errorText && (partial || stopReasonOf(summaryCode)))
      ? [producedFiles ? createdFilesText(fileCounts) : '', calmText(endNote || errorText, fileCounts)]
          .filter((part) => part !== '')
          .join('. ')
      : '';
  return { summaryCode, resultText, fileCounts, producedFiles, partial, errorText, endNote, calmNote };
}

function statusLabelOf(
  { userControls, waitingOnUser, partial, summaryCode }: Pick<TaskViewModel, 'userControls' | 'waitingOnUser' | 'partial' | 'summaryCode'>,
  displayState: string,
): string {
  const stopReason = stopReasonOf(summaryCode);
  if (userControls) return 'Estás a controlar o browser';
  if (waitingOnUser) return 'À espera de ti';
  if (partial) return 'Parou antes do fim';
  if (displayState === 'error' && stopReason) return stopReason;
  return taskStatusLabels[displayState] ?? displayState;
}

// What the agent is doing while it works: the tool it runs, the reply it writes, or what it thinks about.
function activityOf({ task, events }: TaskViewInput, { active, effectiveStatus }: TaskState, waitingOnUser: boolean) {
  const tool = newest(
    events.events,
    (e) => e.tipo === 'ferramenta' && e.subagente === undefined && (e.fase === 'inicio' || e.fase === 'fim') && e,
  );
  const runningTool =
    active && tool?.fase === 'inicio'
      ? { label: tool.rotulo ?? tool.nome ?? '', output: events.liveOutput[tool.chamada ?? ''] ?? '' }
      : null;
  const reply = replyBeingWritten(events.events);
  const anyWork = events.events.some(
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
  return { runningTool, thinkingLabel, reply };
}

// Which plan item is under way, counted from one, while the agent works unhindered.
function planProgressOf({ events, session }: TaskViewInput, current: boolean, shown: boolean) {
  const plan = events.plan ?? (current ? session?.plano : null) ?? [];
  const next = plan.findIndex((item) => item.status === 'in_progress');
  const position = next !== -1 ? next : plan.findIndex((item) => item.status === 'pending');
  return shown && position !== -1 ? { position: position + 1, length: plan.length } : null;
}

// The first three gaps the agent's own check of its result found.
function gapsOf(finalMessage: WorkEvent | null, task: WorkTask): string[] {
  const verification = (finalMessage?.verificacao ?? task.verificacao) as { lacunas?: unknown } | undefined;
  return Array.isArray(verification?.lacunas)
    ? verification.lacunas.filter((gap): gap is string => typeof gap === 'string' && gap.trim() !== '').slice(0, 3)
    : [];
}

// The document the agent suggests making of its reply, when it made no file of its own.
function suggestionOf(finalMessage: WorkEvent | null, task: WorkTask, fileCounts: FileCounts): TaskViewModel['suggestion'] {
  const suggested = textOrUndefined(finalMessage?.sugestao) ?? textOrUndefined(task.sugestao);
  const madeFiles = fileCounts.images + fileCounts.others > 0;
  return !madeFiles && (suggested === 'docx' || suggested === 'xlsx' || suggested === 'pptx') ? suggested : null;
}

function attentionOf(
  { current, active, approvalPending, displayState }: TaskState,
  takeoverNeeded: boolean,
  openQuestion: WorkQuestion | null,
): Attention | null {
  if (!current) return null;
  const waits = displayState === 'approval' || displayState === 'a_espera';
  if (active) {
    if (takeoverNeeded) return 'controlo';
    if (approvalPending) return 'aprovacao';
    if (openQuestion) return 'pergunta';
    return waits ? 'espera' : null;
  }
  if (displayState !== 'a_espera') return null;
  return openQuestion ? 'pergunta' : 'espera';
}

function phaseKeyOf({ current, active, displayState }: TaskState, attention: Attention | null): string {
  if (!current) return '';
  if (attention) return `espera:${attention}`;
  if (active) return 'trabalha';
  if (displayState === 'done') return 'concluida';
  return displayState === 'error' ? 'parada' : 'outra';
}

export function deriveTaskView(input: TaskViewInput): TaskViewModel {
  const { task, session } = input;
  const { events } = input.events;
  const state = stateOf(input);
  const { status, effectiveStatus, override, active, current, displayState, approvalPending } = state;
  const control = controlOf(input, active);
  const openQuestion = task.question ?? (current && displayState === 'a_espera' ? (session?.pergunta ?? null) : null);
  const waitingOnUser =
    active && (displayState === 'approval' || displayState === 'a_espera' || approvalPending || control.takeoverNeeded);
  const finalMessage = newest(events, (e) => e.tipo === 'mensagem' && e.autor === 'agente' && e.final === true && e);
  const fileCounts = fileCountsOf(input);
  const outcome = outcomeOf(input, state, finalMessage, fileCounts);
  const attention = attentionOf(state, control.takeoverNeeded, openQuestion);
  return {
    status,
    effectiveStatus,
    eventsOverride: override !== null,
    active,
    current,
    displayState,
    approvalPending,
    ...control,
    openQuestion,
    approvalMode: input.composerMode ?? task.approvalMode ?? 'manual',
    waitingOnUser,
    ...outcome,
    resumed: wasResumed(events),
    statusLabel: statusLabelOf({ ...control, ...outcome, waitingOnUser }, displayState),
    ...activityOf(input, state, waitingOnUser),
    noBrowser: task.url === '' && !task.screenshot && !events.some((e) => e.tipo === 'captura'),
    planProgress: planProgressOf(input, current, active && !waitingOnUser),
    span: spanOf(events, input.events.startedAt),
    canContinue: !active && current && !!task.sessionId && displayState !== 'a_espera',
    lines: stepLines(events, {
      task,
      session,
      requestSeq: input.events.requestSeq,
      takeoverShown: control.takeoverNeeded,
      counts: fileCounts,
    }),
    gaps: gapsOf(finalMessage, task),
    sources: outcome.resultText ? sourcesOf(events) : [],
    suggestion: suggestionOf(finalMessage, task, fileCounts),
    attention,
    phaseKey: phaseKeyOf(state, attention),
  };
}
