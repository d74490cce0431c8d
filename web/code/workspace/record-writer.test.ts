import { describe, expect, it, vi } from 'vitest';
import type { RecordWrite } from './record-database';
import { workerWriter, type RecordWriter } from './record-writer';

class FakeWorker {
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: { preventDefault(): void; message: string }) => void) | null = null;
  sent: unknown[] = [];
  postMessage(message: unknown) {
    this.sent.push(message);
  }
  answer(data: unknown) {
    this.onmessage?.({ data });
  }
  crash() {
    this.onerror?.({ preventDefault: () => {}, message: 'caiu' });
  }
}

const write = (key: string, puts: [string, string][] = []): RecordWrite => ({ key, clear: [], deletes: [`${key}#i000000050`], puts, head: '{}' });

describe('handing records to the record worker', () => {
  it('writes in the page until the worker runs, then hands it the chunks in batches and waits for its answer', async () => {
    const worker = new FakeWorker();
    const inPage = vi.fn<RecordWriter>(async () => {});
    const { write: writer } = workerWriter(worker as unknown as Worker, inPage);
    await writer(write('a'), { ms: 0 });
    expect(inPage).toHaveBeenCalledTimes(1);
    expect(worker.sent).toEqual([]);

    worker.answer('ready');
    const big = (at: string): [string, string] => [at, 'x'.repeat(30_000)];
    const stored = writer(write('b', [big('b#1'), big('b#2'), big('b#3')]), { ms: 0 });
    await vi.waitFor(() => expect(worker.sent).toHaveLength(3));
    expect(worker.sent.map((m) => ('puts' in (m as object) ? (m as { puts: [string][] }).puts.map(([at]) => at) : m))).toEqual([
      ['b#1', 'b#2'],
      ['b#3'],
      { key: 'b', clear: [], deletes: ['b#i000000050'], head: '{}' },
    ]);
    worker.answer({ failure: null });
    await stored;

    const refused = writer(write('c'), { ms: 0 });
    worker.answer({ failure: 'QuotaExceededError' });
    await expect(refused).rejects.toThrow('QuotaExceededError');
    expect(inPage).toHaveBeenCalledTimes(1);
  });

  it('makes again in the page what a broken worker had not stored, and writes there from then on', async () => {
    const worker = new FakeWorker();
    const inPage = vi.fn<RecordWriter>(async () => {});
    const { write: writer } = workerWriter(worker as unknown as Worker, inPage);
    worker.answer('ready');
    const pending = writer(write('a'), { ms: 0 });
    worker.crash();
    await pending;
    await writer(write('b'), { ms: 0 });
    expect(inPage.mock.calls.map(([made]) => made.key)).toEqual(['a', 'b']);
  });

  it('hands the worker a record to move from local storage only while it runs, answering in turn with the writes', async () => {
    const worker = new FakeWorker();
    const { write: writer, move } = workerWriter(worker as unknown as Worker, vi.fn<RecordWriter>(async () => {}));
    await expect(move('a', '{}')).rejects.toThrow();
    worker.answer('ready');
    const moved = move('a', '{"items":[]}');
    const written = writer(write('b'), { ms: 0 });
    await vi.waitFor(() => expect(worker.sent).toHaveLength(2));
    expect(worker.sent[0]).toEqual({ move: 'a', text: '{"items":[]}' });
    worker.answer({ failure: 'QuotaExceededError' });
    await expect(moved).rejects.toThrow('QuotaExceededError');
    const pending = move('c', '{}');
    worker.crash();
    await written;
    // The page moves it itself instead.
    await expect(pending).rejects.toThrow();
  });
});
