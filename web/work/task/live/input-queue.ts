// The queue of the user's input on its way to the cloud browser, as a pure reducer. Moves and
// wheel steps merge while they wait, so a burst of them costs one event; at most one batch is in
// flight. A batch the service refuses for the moment (429) keeps what the user typed, pressed and
// clicked, to go again after the pause; only its moves and wheel steps are let go, as newer ones follow.
import type { LiveInput } from './live-records';

export const queueLimit = 200;
export const batchSize = 40;

export interface InputQueueState {
  queue: LiveInput[];
  inFlight: LiveInput[] | null;
}

export type InputQueueAction =
  | { type: 'add'; event: LiveInput }
  // Starts the next batch when none is in flight.
  | { type: 'take' }
  | { type: 'sent' }
  | { type: 'refused' }
  | { type: 'failed' };

export const emptyInputQueue: InputQueueState = { queue: [], inFlight: null };

const isMove = (event: LiveInput) => event.t === 'rato' && event.acao === 'mover';
const isWheel = (event: LiveInput) => event.t === 'roda';
const capped = (queue: LiveInput[]) => (queue.length > queueLimit ? queue.slice(queue.length - queueLimit) : queue);

function added(queue: LiveInput[], event: LiveInput): LiveInput[] {
  const last = queue.at(-1);
  if (last && isMove(last) && isMove(event)) return [...queue.slice(0, -1), event];
  if (last?.t === 'roda' && event.t === 'roda') return [...queue.slice(0, -1), { ...event, dx: last.dx + event.dx, dy: last.dy + event.dy }];
  return capped([...queue, event]);
}

export function inputQueueReducer(state: InputQueueState, action: InputQueueAction): InputQueueState {
  switch (action.type) {
    case 'add':
      return { ...state, queue: added(state.queue, action.event) };
    case 'take':
      if (state.inFlight || state.queue.length === 0) return state;
      return { queue: state.queue.slice(batchSize), inFlight: state.queue.slice(0, batchSize) };
    case 'sent':
      return { ...state, inFlight: null };
    case 'refused': {
      const kept = (state.inFlight ?? []).filter((event) => !isMove(event) && !isWheel(event));
      return { queue: capped([...kept, ...state.queue]), inFlight: null };
    }
    case 'failed':
      return emptyInputQueue;
  }
}
