// The event streams of the work service: a session's events and a task's live messages, read from
// a streamed reply body. Data that is not JSON, or not the kind of value the stream carries, is
// skipped without ending the stream; the reader is released however the iteration ends.
import type { ApiTransport } from '../../app/api-transport';
import { toServerError } from '../../app/server-error';
import { readChatEventsFrom } from '../../app/sse';
import { offThreadStream } from '../../app/sse-off-thread';
import { isRecord } from './records';
import { isWorkEvent, type WorkEvent } from './task-records';

async function* keptValues<T>(batches: AsyncIterable<unknown[]>, keep: (value: unknown) => value is T): AsyncGenerator<T> {
  for await (const batch of batches) for (const value of batch) if (keep(value)) yield value;
}

const readValues = <T>(body: ReadableStream<Uint8Array>, keep: (value: unknown) => value is T): AsyncGenerator<T> =>
  keptValues(readChatEventsFrom(body.getReader()), keep);

export function readWorkEvents(body: ReadableStream<Uint8Array>): AsyncGenerator<WorkEvent> {
  return readValues(body, isWorkEvent);
}

// A live message is any JSON object that names its kind in `t`.
export type LiveMessage = { t: unknown; [key: string]: unknown };
export const isLiveMessage = (value: unknown): value is LiveMessage => isRecord(value) && 't' in value;

async function streamBody(transport: ApiTransport, path: string, init: RequestInit): Promise<ReadableStream<Uint8Array>> {
  const response = await transport.request(path, { cache: 'no-store', ...init });
  if (!response.ok || !response.body) throw await toServerError(response);
  return response.body;
}

// A session's events, read off the page's thread: a task can send them by the hundred thousand.
export async function* workEvents(
  transport: ApiTransport,
  id: string,
  after: number,
  signal?: AbortSignal,
): AsyncGenerator<WorkEvent> {
  const path = `/api/work/sessions/${encodeURIComponent(id)}/events?after=${after}`;
  const stream = offThreadStream();
  try {
    const response = await transport.request(path, { cache: 'no-store', headers: { accept: 'text/event-stream' }, signal }, stream.fetch);
    if (!response.ok) throw await toServerError(response);
    yield* keptValues(stream.batches(response), isWorkEvent);
  } finally {
    stream.stop();
  }
}

export function readLiveMessages(body: ReadableStream<Uint8Array>): AsyncGenerator<LiveMessage> {
  return readValues(body, isLiveMessage);
}

// The live stream's reply body, for a reader that parses it elsewhere than on the page's thread.
export function liveBody(transport: ApiTransport, taskId: string, signal?: AbortSignal): Promise<ReadableStream<Uint8Array>> {
  return streamBody(transport, `/api/work/tasks/${encodeURIComponent(taskId)}/ao-vivo`, { signal });
}

export async function* liveEvents(transport: ApiTransport, taskId: string, signal?: AbortSignal): AsyncGenerator<LiveMessage> {
  yield* readLiveMessages(await liveBody(transport, taskId, signal));
}
