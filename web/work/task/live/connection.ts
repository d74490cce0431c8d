// The live view's connection to the task's cloud browser: reads the live stream, and after it ends
// or fails waits 2, 4, 8, then 10 s before trying again, until the session ends, access is refused
// or the view goes away.
import type { WorkLiveGroup } from '../../client/work-group';
import type { LiveMessage } from '../../client/work-stream';
import { messageOf, statusOf } from './input-sender';
import type { ConnectionState } from './live-records';

export interface ConnectionHandlers {
  state(state: ConnectionState): void;
  message(message: LiveMessage): void;
  // Null clears the error.
  error(text: string | null): void;
}

export const retryDelayMs = (attempts: number): number => Math.min(10_000, 1_000 * 2 ** Math.min(attempts, 4));

// Resolves after `ms`, or at once when the signal aborts.
export function abortableWait(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((done) => {
    if (signal.aborted) return done();
    const timer = setTimeout(finish, ms);
    function finish() {
      clearTimeout(timer);
      signal.removeEventListener('abort', finish);
      done();
    }
    signal.addEventListener('abort', finish);
  });
}

const endingStatuses = new Set([401, 403, 404, 409]);

export async function runLiveConnection(
  taskId: string,
  api: Pick<WorkLiveGroup, 'connect'>,
  signal: AbortSignal,
  on: ConnectionHandlers,
  wait: (ms: number, signal: AbortSignal) => Promise<void> = abortableWait,
): Promise<void> {
  let attempts = 0;
  while (!signal.aborted) {
    on.state(attempts > 0 ? 'a-religar' : 'a-ligar');
    try {
      for await (const message of api.connect(taskId, signal)) {
        if (signal.aborted) return;
        attempts = 0;
        on.state('ligado');
        on.error(null);
        on.message(message);
        if (message.t === 'fim') {
          on.state('terminado');
          return;
        }
      }
    } catch (error) {
      if (signal.aborted) return;
      const status = statusOf(error);
      if (status !== undefined && endingStatuses.has(status)) {
        on.state('terminado');
        // The session was handed to someone else or ended: that is no error of the user's.
        if (status !== 409) on.error(messageOf(error, 'Sem acesso a este browser.'));
        return;
      }
      on.state(status === 503 ? 'indisponivel' : 'a-religar');
      if (status === 429) on.error(messageOf(error, 'Demasiadas janelas abertas.'));
    }
    if (signal.aborted) return;
    attempts += 1;
    await wait(retryDelayMs(attempts), signal);
  }
}
