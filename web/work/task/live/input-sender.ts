// Sends the user's input to the cloud browser through the queue's reducer: one batch in flight,
// a pause of 300 ms after the service asks to slow down, and the queue emptied (with a word to the
// user) after any other failure.
import { emptyInputQueue, inputQueueReducer, type InputQueueAction, type InputQueueState } from './input-queue';
import type { LiveInput } from './live-records';

export const refusedPauseMs = 300;
const lostGestureText = 'O browser não recebeu o último gesto.';

export const statusOf = (error: unknown): number | undefined => {
  const status = (error as { status?: unknown } | null)?.status;
  return typeof status === 'number' ? status : undefined;
};

export const messageOf = (error: unknown, fallback: string): string => (error instanceof Error && error.message) || fallback;

const pause = (ms: number) => new Promise<void>((done) => setTimeout(done, ms));

export class LiveInputSender {
  private state: InputQueueState = emptyInputQueue;
  private running = false;
  private disposed = false;

  constructor(
    private readonly send: (eventos: LiveInput[]) => Promise<unknown>,
    private readonly onError: (text: string) => void,
    private readonly wait: (ms: number) => Promise<void> = pause,
  ) {}

  add(event: LiveInput): void {
    if (this.disposed) return;
    this.apply({ type: 'add', event });
    if (!this.running) void this.drain();
  }

  // Nothing more is sent; a batch in flight is left to finish.
  dispose(): void {
    this.disposed = true;
  }

  get pending(): number {
    return this.state.queue.length;
  }

  private apply(action: InputQueueAction): void {
    this.state = inputQueueReducer(this.state, action);
  }

  private async drain(): Promise<void> {
    this.running = true;
    try {
      for (;;) {
        if (this.disposed) return;
        this.apply({ type: 'take' });
        const batch = this.state.inFlight;
        if (!batch) return;
        try {
          await this.send(batch);
          this.apply({ type: 'sent' });
        } catch (error) {
          if (statusOf(error) === 429) {
            this.apply({ type: 'refused' });
            await this.wait(refusedPauseMs);
          } else {
            this.apply({ type: 'failed' });
            if (!this.disposed) this.onError(messageOf(error, lostGestureText));
          }
        }
      }
    } finally {
      this.running = false;
    }
  }
}
