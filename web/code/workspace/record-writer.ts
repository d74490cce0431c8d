// Hands a session record's change to IndexedDB: through the record worker where one runs, in the
// page where the engine has none, it could not start or it broke, so no save is ever lost. The
// caller makes one write at a time, so they land in the order they were made.
import { nextTask } from '../../app/next-task';
import { applyWrite, databaseOpener, type RecordWrite } from './record-database';
import type { WorkerAnswer, WorkerRequest } from './record-worker';
import RecordWorker from './record-worker?worker&inline';

export interface SaveCost {
  ms: number;
}

// `cost` gathers the time the write held the page's thread.
export type RecordWriter = (write: RecordWrite, cost: SaveCost) => Promise<void>;

export function inPageWriter(database: () => Promise<IDBDatabase>): RecordWriter {
  return async (write, cost) => applyWrite(await database(), write, cost);
}

// Handing the worker a long record in one message would hold the page for longer than a frame:
// its chunks go this many characters a message, a message a task.
const batchCharacters = 50_000;

export function workerWriter(worker: Worker, inPage: RecordWriter): RecordWriter {
  let running = false;
  let broken = false;
  const waiting: { write: RecordWrite; cost: SaveCost; done(): void; fail(failure: unknown): void }[] = [];
  worker.onmessage = (event: MessageEvent<WorkerAnswer>) => {
    if (event.data === 'ready') {
      running = true;
      return;
    }
    const { failure } = event.data;
    const answered = waiting.shift();
    if (failure === null) answered?.done();
    else answered?.fail(new Error(failure));
  };
  worker.onerror = (event) => {
    event.preventDefault();
    broken = true;
    // What the worker may not have stored is stored again here; a record written twice is the same.
    for (const { write, cost, done, fail } of waiting.splice(0)) inPage(write, cost).then(done, fail);
  };
  const send = (request: WorkerRequest) => worker.postMessage(request);
  const hand = async ({ puts, ...rest }: RecordWrite, cost: SaveCost) => {
    let at = 0;
    while (at < puts.length) {
      if (at > 0) await nextTask();
      if (broken) return;
      const sliceStart = performance.now();
      const batch: [string, string][] = [];
      for (let size = 0; at < puts.length && size < batchCharacters; at++) {
        batch.push(puts[at]);
        size += puts[at][1].length;
      }
      send({ puts: batch });
      cost.ms += performance.now() - sliceStart;
    }
    if (!broken) send(rest);
  };
  return (write, cost) => {
    if (!running || broken) return inPage(write, cost);
    return new Promise((done, fail) => {
      waiting.push({ write, cost, done, fail });
      void hand(write, cost);
    });
  };
}

export function pageWriter(factory: IDBFactory): RecordWriter {
  const inPage = inPageWriter(databaseOpener(factory));
  try {
    return typeof Worker === 'function' ? workerWriter(new RecordWorker(), inPage) : inPage;
  } catch {
    return inPage;
  }
}
