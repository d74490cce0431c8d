// A reply's body read up to a bound of bytes: the reading stops (and the request is cancelled)
// as soon as the body would pass it, so the page never keeps more. The engine may still take more
// of the body in before the request ends; reads where that matters go through the native side
// inside the desktop (desktop/service-get.ts).
export class TooManyBytes extends Error {
  constructor() {
    super('Ficheiro grande demais.');
  }
}

// A reply's body up to `maxBytes`: the reading stops as soon as it would pass them.
export async function readBounded(response: Response, maxBytes: number): Promise<Uint8Array<ArrayBuffer>> {
  if (Number(response.headers.get('content-length') ?? 0) > maxBytes) {
    void response.body?.cancel().catch(() => {});
    throw new TooManyBytes();
  }
  if (!response.body) return new Uint8Array(await response.arrayBuffer());
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let total = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    total += value.length;
    if (total > maxBytes) {
      void reader.cancel().catch(() => {});
      throw new TooManyBytes();
    }
    chunks.push(value);
  }
  const bytes = new Uint8Array(total);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

// A reply's body as a blob: whole, or with `maxBytes` read as `readBounded` reads it.
export const bodyBlob = async (response: Response, maxBytes?: number): Promise<Blob> =>
  maxBytes === undefined ? response.blob() : new Blob([await readBounded(response, maxBytes)]);
