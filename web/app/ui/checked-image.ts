// An image from outside, read and checked before the engine sees it: at most a bound of bytes is
// read, its header must give a size within the bounds, and only then is it shown, from an object
// address of exactly the bytes that were checked (never the source's address again), typed as
// what the check read them as. An image that fails the check gets a notice instead.
import { useEffect, useRef, useState } from 'react';
import { base64ToBytes } from '../base64';
import { insideDesktop } from '../bridge';
import { serverConfig } from '../desktop/server-config';
import { serviceGet } from '../desktop/service-get';
import { readBounded, TooManyBytes } from './bounded-read';
import { checkImageBytes, imageBounds, refusalNotice, type ImageRefusal } from './image-header';
import { isDrawableSvg, looksLikeSvg } from './svg-check';

export { refusalNotice };

// Reads a source's bytes, refusing (TooManyBytes) past `maxBytes`.
export type ImageLoad = (maxBytes: number, signal: AbortSignal) => Promise<Uint8Array | Blob>;

// `key` names what `load` reads: a new key is a new image.
export interface ImageSource {
  key: string;
  load: ImageLoad;
}

export type CheckedBytes = { ok: true; blob: Blob; width: number; height: number } | { ok: false; refusal: ImageRefusal; blob: Blob | null };

// An image the page would load by its address: fetched here, with the bound. One of the service's
// origin is fetched by the native side inside the desktop (without the credential, as the page
// would), since the engine takes a body in whole however little the page reads; any other
// address stays the page's own fetch, under the page's rules of what it may read.
export function addressSource(url: string): ImageSource {
  return {
    key: url,
    load: async (maxBytes, signal) => {
      const data = /^data:([^,]*),(.*)$/s.exec(url);
      if (data) return dataBytes(data[1], data[2], maxBytes);
      const servicePath = insideDesktop() ? pathOnService(url) : null;
      if (servicePath !== null) {
        const answer = await serviceGet(servicePath, { maxBytes, signal });
        if (!answer.ok) throw new Error(`HTTP ${answer.response.status}`);
        return answer.blob;
      }
      const response = await fetch(url, { signal });
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      return readBounded(response, maxBytes);
    },
  };
}

// The path and query of an address on the service's origin, else null; the few characters an
// address may keep as they are but the native side takes only escaped (such as "|") are escaped.
function pathOnService(url: string): string | null {
  try {
    const address = new URL(url);
    if (address.origin !== new URL(serverConfig.serverUrl).origin) return null;
    return (address.pathname + address.search).replace(/[^\w\-.~%!$&'()*+,;=:@/?]/g, (ch) => `%${ch.charCodeAt(0).toString(16).toUpperCase().padStart(2, '0')}`);
  } catch {
    return null;
  }
}

function dataBytes(meta: string, payload: string, maxBytes: number): Uint8Array {
  if (meta.endsWith(';base64')) {
    if ((payload.length * 3) / 4 > maxBytes + 3) throw new TooManyBytes();
    return base64ToBytes(payload.replace(/\s/g, ''));
  }
  if (payload.length > maxBytes * 3) throw new TooManyBytes();
  return new TextEncoder().encode(decodeURIComponent(payload));
}

// A small icon (a site's favicon, a connector's logo) has a bound of its own: a page may ask for
// hundreds at once, and none needs more. 512 KB holds a 256 × 256 icon stored uncompressed
// beside its smaller sizes; past it the icon is refused as any image past its bound.
export const iconMaxBytes = 512 * 1024;

export function iconSource(url: string): ImageSource {
  const source = addressSource(url);
  return { key: source.key, load: (maxBytes, signal) => source.load(Math.min(maxBytes, iconMaxBytes), signal) };
}

// A picture sent as base64 text (a task's screenshot).
export const base64Source = (base64: string): ImageSource => addressSource(`data:;base64,${base64}`);

// Bytes some other request reads; `key` names them.
export const bytesSource = (key: string, load: ImageLoad): ImageSource => ({ key, load });

// Reads, checks and types the bytes; a source that cannot be read rejects.
export async function checkImage(source: ImageSource, signal: AbortSignal = new AbortController().signal): Promise<CheckedBytes> {
  let loaded: Uint8Array | Blob;
  try {
    loaded = await source.load(imageBounds.maxBytes, signal);
  } catch (error) {
    if (error instanceof TooManyBytes) return { ok: false, refusal: { why: 'bytes' }, blob: null };
    throw error;
  }
  if (loaded instanceof Blob && loaded.size > imageBounds.maxBytes) return { ok: false, refusal: { why: 'bytes' }, blob: loaded };
  const bytes = loaded instanceof Blob ? new Uint8Array(await loaded.arrayBuffer()) : loaded;
  const verdict = checkImageBytes(bytes);
  if (verdict.ok) return { ok: true, blob: new Blob([bytes as Uint8Array<ArrayBuffer>], { type: verdict.type }), width: verdict.width, height: verdict.height };
  if (verdict.why === 'unreadable' && looksLikeSvg(bytes) && isDrawableSvg(bytes)) {
    return { ok: true, blob: new Blob([bytes as Uint8Array<ArrayBuffer>], { type: 'image/svg+xml' }), width: 0, height: 0 };
  }
  return { ok: false, refusal: verdict, blob: new Blob([bytes as Uint8Array<ArrayBuffer>]) };
}

export type CheckedImage =
  | { state: 'loading' }
  | { state: 'shown'; url: string; width: number; height: number }
  | { state: 'refused'; notice: string; blob: Blob | null }
  | { state: 'failed' };

const loading: CheckedImage = { state: 'loading' };

// The source as an object address once checked; released when the source changes or the
// component goes away.
export function useCheckedImage(source: ImageSource | null): CheckedImage {
  const [state, setState] = useState<{ key: string; image: CheckedImage } | null>(null);
  const load = useRef(source);
  load.current = source;
  const key = source?.key ?? null;
  useEffect(() => {
    const current = load.current;
    if (key === null || !current) return;
    const controller = new AbortController();
    let url: string | null = null;
    checkImage(current, controller.signal).then(
      (checked) => {
        if (controller.signal.aborted) return;
        if (!checked.ok) return setState({ key, image: { state: 'refused', notice: refusalNotice(checked.refusal), blob: checked.blob } });
        url = URL.createObjectURL(checked.blob);
        setState({ key, image: { state: 'shown', url, width: checked.width, height: checked.height } });
      },
      () => !controller.signal.aborted && setState({ key, image: { state: 'failed' } }),
    );
    return () => {
      controller.abort();
      if (url) URL.revokeObjectURL(url);
    };
  }, [key]);
  // What belongs to another source is never shown while this one loads.
  return state && state.key === key ? state.image : loading;
}
