// Hands a session record's change to IndexedDB: through the record worker where one runs, in the
// page where the engine has none, it could not start or it broke, so no save is ever lost. The
// caller makes one write at a time, so they land in the order they were made.
import { nextTask } from '../../app/next-task';
import { applyWrite, type RecordWrite } from './record-database';
import type { WorkerAnswer, WorkerRequest } from './record-worker';
import RecordWorker from './record-worker?worker&inline';

export interface SaveCost {
  ms: number;
}

// `cost` gathers the time the write held the page's thread.
export type RecordWriter = (write: RecordWrite, cost: SaveCost) => Promise<void>;

export interface RecordWriters {
  write: RecordWriter;
  // Moves a record local storage held (its text) off the page's thread; refused where no worker
  // runs or it broke before answering, and the caller then moves the record itself.
  move(key: string, text: string): Promise<void>;
}

export function inPageWriter(database: () => Promise<IDBDatabase>): RecordWriter {
  return async (write, cost) => applyWrite(await database(), write, cost);
}

const noWorker = () => Promise.reject(new Error('sem worker de registos'));
const inPageOnly = (inPage: RecordWriter): RecordWriters => ({ write: inPage, move: noWorker });

// Handing the worker a long record in one message would hold the page for longer than a frame:
// its chunks go this many characters a message, a message a task.
const batchCharacters = 50_000;

export function workerWriter(worker: Worker, inPage: RecordWriter): RecordWriters {
  let running = false;
  let broken = false;
  // Requests the worker has not answered yet, in order, each with what to do if it breaks first.
  const waiting: { redo(): Promise<void>; done(): void; fail(failure: unknown): void }[] = [];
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
    for (const { redo, done, fail } of waiting.splice(0)) redo().then(done, fail);
  };
  const send = (request: WorkerRequest) => worker.postMessage(request);
  const request = (hand: () => unknown, redo: () => Promise<void>) =>
    new Promise<void>((done, fail) => {
      waiting.push({ redo, done, fail });
      void hand();
    });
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
  return {
    // What the worker may not have stored when it broke is stored again here; a record written twice is the same.
    write: (write, cost) => (!running || broken ? inPage(write, cost) : request(() => hand(write, cost), () => inPage(write, cost))),
    move: (key, text) => (!running || broken ? noWorker() : request(() => send({ move: key, text }), noWorker)),
  };
}

// `database` opens the records' database for the page; the worker opens it for itself.
export function pageWriter(database: () => Promise<IDBDatabase>): RecordWriters {
  const inPage = inPageWriter(database);
  try {
    return typeof Worker === 'function' ? workerWriter(new RecordWorker(), inPage) : inPageOnly(inPage);
  } catch {
    return inPageOnly(inPage);
  }
}
