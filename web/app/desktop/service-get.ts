// A GET from the service with a bound of bytes, made by the native side: the engine would take a
// body of gigabytes in at the link's speed, whatever the page read of it, so a body past the bound
// must never reach the page at all. The native side refuses it (TooManyBytes) from the declared
// length or at the first byte past the bound, and holds a body within it for the page to take,
// once, from the app's own scheme. Signed GETs name a file of the service; the native side adds
// the credential itself.
import { invoke } from '../bridge';
import { TooManyBytes } from '../ui/bounded-read';

type ServiceGetReply = { tooBig: true } | { status: number; held: string } | { status: number; body: string; contentType: string };

export interface ServiceGetOptions {
  maxBytes: number;
  signal?: AbortSignal;
  // With the session's credential and this client header (a file of the service).
  signedAs?: { client: string };
}

// A success's body, or an error reply (its status and the start of its body) to read as any other.
export type ServiceAnswer = { ok: true; blob: Blob } | { ok: false; response: Response };

const heldPath = '/__held/';
const bodilessStatuses = new Set([204, 205, 304]);
const sliceBytes = 1024 * 1024;

export const serviceGetNative = {
  get: (args: { transfer: string; path: string; signed: boolean; client?: string; maxBytes: number }) =>
    invoke<ServiceGetReply>('service_get', args),
  end: (transfer: string) => invoke<null>('service_get_end', { transfer }),
};

// The body as a blob made of blobs of about a megabyte, each handed to the engine's blob store as
// soon as it is read: the web process then holds little more than a slice at a time (a 60 MB file
// peaked at +60–70 MiB here, against +230–260 MiB for `response.blob()` and +650 MiB for the
// bytes as base64 text through the bridge).
async function blobInSlices(response: Response): Promise<Blob> {
  if (!response.body) return response.blob();
  const reader = response.body.getReader();
  const slices: Blob[] = [];
  let pending: Uint8Array<ArrayBuffer>[] = [];
  let pendingBytes = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (value) {
      pending.push(value);
      pendingBytes += value.length;
    }
    if (pendingBytes >= sliceBytes || (done && pendingBytes > 0)) {
      slices.push(new Blob(pending));
      pending = [];
      pendingBytes = 0;
    }
    if (done) return new Blob(slices);
  }
}

// An error reply the native side read (its status and the start of its body) as a Response.
export function errorReply(reply: { status: number; body: string; contentType: string }): Response {
  const body = bodilessStatuses.has(reply.status) ? null : reply.body;
  const headers: Record<string, string> = reply.contentType ? { 'content-type': reply.contentType } : {};
  return new Response(body, { status: reply.status, headers });
}

function abortError(signal: AbortSignal): unknown {
  return signal.reason ?? new DOMException('Aborted', 'AbortError');
}

// `path` of the service, read natively within `maxBytes`. Rejects with TooManyBytes past them,
// with the native side's text when the transfer fails, and with the signal's reason once it fires
// (which ends the native transfer too).
export async function serviceGet(path: string, { maxBytes, signal, signedAs }: ServiceGetOptions): Promise<ServiceAnswer> {
  signal?.throwIfAborted();
  const transfer = crypto.randomUUID();
  const end = () => void serviceGetNative.end(transfer).catch(() => {});
  signal?.addEventListener('abort', end, { once: true });
  try {
    const reply = await serviceGetNative.get({ transfer, path, signed: signedAs !== undefined, client: signedAs?.client, maxBytes });
    if (signal?.aborted) throw abortError(signal);
    if ('tooBig' in reply) throw new TooManyBytes();
    if ('held' in reply) {
      const held = await fetch(heldPath + reply.held, signal ? { signal } : {});
      if (!held.ok) throw new Error(`HTTP ${held.status}`);
      return { ok: true, blob: await blobInSlices(held) };
    }
    return { ok: false, response: errorReply(reply) };
  } finally {
    signal?.removeEventListener('abort', end);
  }
}
