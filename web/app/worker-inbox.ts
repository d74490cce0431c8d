// What a worker sends back, taken in order by one reader: the outputs as they come and, once every
// output before it is taken, the first failure (the worker's own, or one handed to `fail`).
export interface WorkerInbox<T> {
  // The next output; throws the first failure once no output is left before it.
  next(): Promise<T>;
  fail(error: unknown): void;
  // The outputs not taken yet, for a reader that stops early and must let go of what they hold.
  readonly waiting: readonly T[];
}

// Takes over the worker's `onmessage` and `onerror`; a worker error becomes `workerError(message)`.
export function workerInbox<T>(
  worker: Pick<Worker, 'onmessage' | 'onerror'>,
  workerError: (message: string) => unknown,
): WorkerInbox<T> {
  const outputs: T[] = [];
  let failure: { error: unknown } | null = null;
  let wake: (() => void) | null = null;
  const ring = () => {
    wake?.();
    wake = null;
  };
  const fail = (error: unknown) => {
    failure ??= { error };
    ring();
  };
  worker.onmessage = (event: MessageEvent<T>) => {
    outputs.push(event.data);
    ring();
  };
  worker.onerror = (event) => {
    event.preventDefault();
    fail(workerError(event.message));
  };
  return {
    async next() {
      for (;;) {
        if (outputs.length > 0) return outputs.shift()!;
        if (failure) throw failure.error;
        await new Promise<void>((done) => (wake = done));
      }
    },
    fail,
    waiting: outputs,
  };
}
