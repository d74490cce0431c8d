// How a task view takes in events from any source (the stream, a session poll, a refresh): each
// `seq` once, in the order received, the newest 400 kept. What the view needs beyond those 400
// (when the task started, which message was the request) is remembered apart.
import type { PlanItem } from '../client/records';
import { normaliseWorkEvents, type WorkEvent } from '../client/task-records';

export const keptEvents = 400;
export const keptOutput = 4_000;
// Only the running call's output is shown; a few recent ones are kept, not every call of a long task.
const keptCalls = 16;

export interface TaskEvents {
  events: WorkEvent[];
  // Highest `seq` seen for the session, also from other tasks' events.
  lastSeq: number;
  plan: PlanItem[] | null;
  // Streamed output of running tool calls, by call id.
  liveOutput: Record<string, string>;
  // Bumped whenever a file event arrives, so the file list reloads.
  filesVersion: number;
  // Time of the earliest event of this task ever seen, and the seq of its first message from the user.
  startedAt: string;
  requestSeq: number | null;
}

export const noEvents: TaskEvents = {
  events: [],
  lastSeq: 0,
  plan: null,
  liveOutput: {},
  filesVersion: 0,
  startedAt: '',
  requestSeq: null,
};

// The new state, or the same object when nothing changed.
export function mergeEvents(state: TaskEvents, incoming: unknown[], taskId: string): TaskEvents {
  const normalised = normaliseWorkEvents(incoming);
  if (normalised.length === 0) return state;
  let lastSeq = state.lastSeq;
  for (const event of normalised) if (event.seq > lastSeq) lastSeq = event.seq;
  const known = new Set(state.events.map((event) => event.seq));
  const fresh: WorkEvent[] = [];
  for (const event of normalised) {
    if (event.tarefa !== undefined && event.tarefa !== taskId) continue;
    if (known.has(event.seq)) continue;
    known.add(event.seq);
    fresh.push(event);
  }
  if (fresh.length === 0) return lastSeq === state.lastSeq ? state : { ...state, lastSeq };

  let { plan, liveOutput, filesVersion, startedAt, requestSeq } = state;
  for (const event of fresh) {
    if (event.tipo === 'ficheiro') filesVersion = state.filesVersion + 1;
    if (event.tipo === 'ferramenta' && event.fase === 'progresso' && event.saida) {
      const call = event.chamada ?? '';
      const text = ((liveOutput[call] ?? '') + event.saida).slice(-keptOutput);
      const { [call]: _previous, ...others } = liveOutput;
      const calls = Object.keys(others);
      liveOutput = Object.fromEntries([...calls.slice(Math.max(0, calls.length - keptCalls + 1)).map((key) => [key, others[key]]), [call, text]]);
    }
    if (event.tipo === 'plano') plan = event.itens ?? [];
    const at = Date.parse(event.em);
    if (Number.isFinite(at) && (startedAt === '' || at < Date.parse(startedAt))) startedAt = event.em;
    if (event.tipo === 'mensagem' && event.autor === 'utilizador' && (requestSeq === null || event.seq < requestSeq)) {
      requestSeq = event.seq;
    }
  }
  const all = state.events.concat(fresh);
  return {
    events: all.length > keptEvents ? all.slice(all.length - keptEvents) : all,
    lastSeq,
    plan,
    liveOutput,
    filesVersion,
    startedAt,
    requestSeq,
  };
}
