// The worker that stores session records, so the page's thread never serialises a long record
// for IndexedDB nor handles its puts: it takes a record's chunks a batch at a time, then the rest
// of the change, writes it in one transaction and answers whether it landed; or it takes a record
// local storage held, as text, and moves it. Requests are carried out, and answered, in the order
// they came. Its first message says it is running.
import { applyWrite, databaseOpener, type RecordWrite } from './record-database';
import { moveRecord } from './record-move';

export type WorkerRequest = { puts: [string, string][] } | Omit<RecordWrite, 'puts'> | { move: string; text: string };
export type WorkerAnswer = 'ready' | { failure: string | null };

interface WorkerScope {
  onmessage: ((event: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(message: WorkerAnswer): void;
}

const scope = self as unknown as WorkerScope;
const database = databaseOpener(indexedDB);
let puts: [string, string][] = [];
let working: Promise<void> = Promise.resolve();

const answered = (task: (database: IDBDatabase) => Promise<void>) => {
  working = working.then(async () => {
    try {
      await task(await database());
      scope.postMessage({ failure: null });
    } catch (failure) {
      scope.postMessage({ failure: String(failure) });
    }
  });
};

scope.onmessage = ({ data }) => {
  if ('puts' in data) {
    puts.push(...data.puts);
  } else if ('move' in data) {
    answered((opened) => moveRecord(opened, data.move, data.text));
  } else {
    const write = { ...data, puts };
    puts = [];
    answered((opened) => applyWrite(opened, write));
  }
};
scope.postMessage('ready');
