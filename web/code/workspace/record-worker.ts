// The worker that stores session records, so the page's thread never serialises a long record
// for IndexedDB nor handles its puts: it takes a record's chunks a batch at a time, then the rest
// of the change, writes it in one transaction and answers whether it landed. Changes are written
// in the order they came. Its first message says it is running.
import { applyWrite, databaseOpener, type RecordWrite } from './record-database';

export type WorkerRequest = { puts: [string, string][] } | Omit<RecordWrite, 'puts'>;
export type WorkerAnswer = 'ready' | { failure: string | null };

interface WorkerScope {
  onmessage: ((event: MessageEvent<WorkerRequest>) => void) | null;
  postMessage(message: WorkerAnswer): void;
}

const scope = self as unknown as WorkerScope;
const database = databaseOpener(indexedDB);
let puts: [string, string][] = [];
let writing: Promise<void> = Promise.resolve();
scope.onmessage = ({ data }) => {
  if ('puts' in data) {
    puts.push(...data.puts);
    return;
  }
  const write = { ...data, puts };
  puts = [];
  writing = writing.then(async () => {
    try {
      await applyWrite(await database(), write);
      scope.postMessage({ failure: null });
    } catch (failure) {
      scope.postMessage({ failure: String(failure) });
    }
  });
};
scope.postMessage('ready');
