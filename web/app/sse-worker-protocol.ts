// Messages between the page and the worker that reads an event stream for it (sse.worker.ts).

// Page → worker: the request to make (a GET), then `taken` each time the page took a batch.
export interface SseWorkerRequest {
  url: string;
  headers: [string, string][];
  cache?: RequestCache;
}
export type SseWorkerToWorker = SseWorkerRequest | 'taken';

// Worker → page: the reply's head (with the body's text when the reply is not a success), then
// batches of the events' JSON values, then the end or the failure that ended the reading.
export type SseWorkerOutput =
  | { head: { status: number; statusText: string; headers: [string, string][]; errorText?: string } }
  | { batch: unknown[] }
  | { end: true }
  | { failure: string };

// Batches posted and not yet taken by the page: the worker reads no further past this many, so a
// page that falls behind holds back the stream instead of gathering it.
export const batchesAhead = 4;
