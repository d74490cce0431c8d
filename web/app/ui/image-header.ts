// Reads an image's size from its header, before the engine decodes it. The engine decodes an
// image at full size on the page's thread, refusing only past 2^29 pixels, so a file of a few
// kilobytes can cost gigabytes and minutes. Every frame header the engine's decoders would size a
// buffer from is read (each JPEG frame, each GIF and APNG frame, each WebP frame, each icon entry);
// an image that cannot be read here is refused, never shown. Free of the page's globals, so a
// worker can use it too.

export interface ImageBounds {
  maxBytes: number;
  maxPixels: number;
  // What decoding may hold at once: the picture at four bytes a pixel and, for a JPEG read in
  // several scans (progressive, or one component per scan), its whole buffer of coefficients.
  maxDecodeBytes: number;
}

export const imageBounds: ImageBounds = { maxBytes: 32 * 1024 * 1024, maxPixels: 40_000_000, maxDecodeBytes: 256 * 1024 * 1024 };

export type ImageRefusal = { why: 'bytes' } | { why: 'pixels'; width: number; height: number } | { why: 'unreadable' };

export type ImageVerdict = { ok: true; type: string; width: number; height: number } | ({ ok: false } & ImageRefusal);

// What a reader found: the type to show the bytes as, and every size a decoder would allocate
// for, the first being the picture's own.
interface Sizes {
  type: string;
  sizes: [number, number][];
  // The largest buffer a decoder holds beside the picture.
  extraBytes?: number;
}

class Truncated extends Error {}

const u8 = (b: Uint8Array, at: number) => {
  if (at < 0 || at >= b.length) throw new Truncated();
  return b[at];
};
const u16be = (b: Uint8Array, at: number) => (u8(b, at) << 8) | u8(b, at + 1);
const u16le = (b: Uint8Array, at: number) => u8(b, at) | (u8(b, at + 1) << 8);
const u24le = (b: Uint8Array, at: number) => u16le(b, at) + u8(b, at + 2) * 0x10000;
const u32be = (b: Uint8Array, at: number) => u16be(b, at) * 0x10000 + u16be(b, at + 2);
const u32le = (b: Uint8Array, at: number) => u16le(b, at) + u16le(b, at + 2) * 0x10000;
const i32le = (b: Uint8Array, at: number) => u32le(b, at) | 0;
const ascii = (b: Uint8Array, at: number, length: number) => String.fromCharCode(...b.subarray(at, at + length));
const startsWith = (b: Uint8Array, signature: number[], at = 0) => signature.every((byte, i) => b[at + i] === byte);

const pngSignature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const chunkType = (name: string) => u32be(new TextEncoder().encode(name), 0);
const iend = chunkType('IEND');
const fctl = chunkType('fcTL');

// The first chunk is IHDR; every APNG frame control (fcTL) sizes a frame too.
function png(b: Uint8Array): Sizes | null {
  if (!startsWith(b, pngSignature)) return null;
  if (u32be(b, 8) !== 13 || ascii(b, 12, 4) !== 'IHDR') throw new Truncated();
  const sizes: [number, number][] = [[u32be(b, 16), u32be(b, 20)]];
  for (let at = 33; at + 12 <= b.length; ) {
    const length = u32be(b, at);
    // Compared as numbers: a file may hold millions of chunks.
    const type = u32be(b, at + 4);
    if (type === iend) break;
    if (type === fctl) {
      const [width, height, x, y] = [u32be(b, at + 12), u32be(b, at + 16), u32be(b, at + 20), u32be(b, at + 24)];
      sizes.push([width, height], [x + width, y + height]);
    }
    at += 12 + length;
  }
  return { type: 'image/png', sizes };
}

// Skips the entropy-coded data after a scan header the way the decoder reads it: a 0xFF followed
// (after fill bytes) by 0x00 or a restart marker is data; any other marker ends the scan.
function afterScan(b: Uint8Array, at: number): number {
  for (let i = at; i < b.length - 1; i++) {
    if (b[i] !== 0xff) continue;
    let next = i + 1;
    while (next < b.length && b[next] === 0xff) next++;
    if (next >= b.length) return b.length;
    const marker = b[next];
    if (marker !== 0x00 && !(marker >= 0xd0 && marker <= 0xd7)) return next - 1;
    i = next;
  }
  return b.length;
}

const isFrameHeader = (marker: number) => marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;

const isProgressive = (marker: number) => marker === 0xc2 || marker === 0xc6 || marker === 0xca || marker === 0xce;

// The whole-image coefficient buffer of the frame header at `at` (64 coefficients of two bytes
// for each block of each component, as its sampling factors scale it).
function coefficientBytes(b: Uint8Array, at: number, width: number, height: number): number {
  const factors = Array.from({ length: u8(b, at + 7) }, (_, i) => u8(b, at + 9 + 3 * i));
  const [h, v] = [factors.map((f) => f >> 4), factors.map((f) => f & 15)];
  if (factors.length === 0 || [...h, ...v].some((f) => f < 1 || f > 4)) throw new Error('sampling factors the decoder refuses');
  const [hMax, vMax] = [Math.max(...h), Math.max(...v)];
  return factors.reduce((sum, _f, i) => sum + Math.ceil((width * h[i]) / hMax / 8) * Math.ceil((height * v[i]) / vMax / 8) * 128, 0);
}

// Every SOFn: a progressive or multi-scan file sizes its whole coefficient buffer from it.
function jpeg(b: Uint8Array): Sizes | null {
  if (!startsWith(b, [0xff, 0xd8, 0xff])) return null;
  const sizes: [number, number][] = [];
  // The frame being read: its coefficients, whether it is progressive, its scans so far.
  let frame = { coefficients: 0, progressive: false, scans: 0 };
  let extraBytes = 0;
  const frameEnds = () => {
    if (frame.progressive || frame.scans > 1) extraBytes = Math.max(extraBytes, frame.coefficients);
  };
  let at = 2;
  try {
    while (at < b.length) {
      // Bytes between markers are skipped by the decoder as well.
      while (at < b.length && b[at] !== 0xff) at++;
      while (at < b.length && b[at] === 0xff) at++;
      const marker = u8(b, at);
      at++;
      if (marker === 0xd9) break;
      if (marker === 0xd8 || marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;
      const length = u16be(b, at);
      if (length < 2) throw new Truncated();
      if (isFrameHeader(marker)) {
        // A height of 0 defers it to a DNL marker, which the decoder does not take.
        const [width, height] = [u16be(b, at + 5), u16be(b, at + 3)];
        sizes.push([width, height]);
        frameEnds();
        frame = { coefficients: coefficientBytes(b, at, width, height), progressive: isProgressive(marker), scans: 0 };
      }
      at += length;
      if (marker === 0xda) {
        frame.scans++;
        at = afterScan(b, at);
      }
    }
  } catch (error) {
    // A file cut short after its frame header draws what it has; before it, nothing.
    if (!(error instanceof Truncated) || sizes.length === 0) throw error;
  }
  if (sizes.length === 0) throw new Truncated();
  frameEnds();
  return { type: 'image/jpeg', sizes, extraBytes };
}

function skipSubBlocks(b: Uint8Array, at: number): number {
  for (let size = u8(b, at); size !== 0; size = u8(b, at)) at += size + 1;
  return at + 1;
}

// The logical screen and every image descriptor; the decoder widens the screen to hold a frame
// that reaches past it.
function gif(b: Uint8Array): Sizes | null {
  const signature = ascii(b, 0, 6);
  if (signature !== 'GIF87a' && signature !== 'GIF89a') return null;
  let [width, height] = [u16le(b, 6), u16le(b, 8)];
  const frames: [number, number][] = [];
  const flags = u8(b, 10);
  let at = 13 + (flags & 0x80 ? 3 << ((flags & 7) + 1) : 0);
  try {
    for (;;) {
      const block = u8(b, at);
      if (block === 0x3b) break;
      if (block === 0x21) {
        at = skipSubBlocks(b, at + 2);
      } else if (block === 0x2c) {
        const [x, y, w, h, local] = [u16le(b, at + 1), u16le(b, at + 3), u16le(b, at + 5), u16le(b, at + 7), u8(b, at + 9)];
        frames.push([w, h]);
        width = Math.max(width, x + w);
        height = Math.max(height, y + h);
        at = skipSubBlocks(b, at + 10 + (local & 0x80 ? 3 << ((local & 7) + 1) : 0) + 1);
      } else {
        break;
      }
    }
  } catch (error) {
    if (!(error instanceof Truncated) || frames.length === 0) throw error;
  }
  if (frames.length === 0) throw new Truncated();
  return { type: 'image/gif', sizes: [[width, height], ...frames] };
}

const vp8x = chunkType('VP8X');
const vp8 = chunkType('VP8 ');
const vp8l = chunkType('VP8L');
const anmf = chunkType('ANMF');

// The chunks of a RIFF list from `at` to `end`, each padded to an even length; an animation
// frame's own chunks, but no frame within a frame.
function webpChunks(b: Uint8Array, at: number, end: number, sizes: [number, number][], inFrame = false): void {
  while (at + 8 <= end) {
    const type = u32be(b, at);
    const length = u32le(b, at + 4);
    const data = at + 8;
    if (type === vp8x && !inFrame) sizes.push([u24le(b, data + 4) + 1, u24le(b, data + 7) + 1]);
    else if (type === vp8) {
      if (!startsWith(b, [0x9d, 0x01, 0x2a], data + 3)) throw new Truncated();
      sizes.push([u16le(b, data + 6) & 0x3fff, u16le(b, data + 8) & 0x3fff]);
    } else if (type === vp8l) {
      if (u8(b, data) !== 0x2f) throw new Truncated();
      const bits = u32le(b, data + 1);
      sizes.push([(bits & 0x3fff) + 1, ((bits >>> 14) & 0x3fff) + 1]);
    } else if (type === anmf && !inFrame) {
      const [x, y, w, h] = [u24le(b, data) * 2, u24le(b, data + 3) * 2, u24le(b, data + 6) + 1, u24le(b, data + 9) + 1];
      sizes.push([w, h], [x + w, y + h]);
      webpChunks(b, data + 16, Math.min(end, data + length), sizes, true);
    }
    at = data + length + (length & 1);
  }
}

// The canvas (VP8X), every animation frame and every bitstream's own header.
function webp(b: Uint8Array): Sizes | null {
  if (ascii(b, 0, 4) !== 'RIFF' || ascii(b, 8, 4) !== 'WEBP') return null;
  const sizes: [number, number][] = [];
  webpChunks(b, 12, b.length, sizes);
  if (sizes.length === 0) throw new Truncated();
  return { type: 'image/webp', sizes };
}

// A device-independent bitmap's header; `halved` for an icon's, which stacks the mask under the colours.
function dibSize(b: Uint8Array, at: number, halved: boolean): [number, number] {
  const header = u32le(b, at);
  if (header === 12) return [u16le(b, at + 4), u16le(b, at + 6) / (halved ? 2 : 1)];
  if (header < 16) throw new Truncated();
  const width = i32le(b, at + 4);
  const height = Math.abs(i32le(b, at + 8));
  return [width, halved ? Math.ceil(height / 2) : height];
}

function bmp(b: Uint8Array): Sizes | null {
  if (ascii(b, 0, 2) !== 'BM') return null;
  return { type: 'image/bmp', sizes: [dibSize(b, 14, false)] };
}

const maxIconEntries = 256;

// Each entry of an icon or cursor, and the PNG or bitmap it holds: the decoder draws the entry
// it picks by the header of what the entry holds.
function icon(b: Uint8Array): Sizes | null {
  if (b.length < 6 || u16le(b, 0) !== 0 || (u16le(b, 2) !== 1 && u16le(b, 2) !== 2)) return null;
  const count = u16le(b, 4);
  if (count === 0 || count > maxIconEntries) throw new Truncated();
  const sizes: [number, number][] = [];
  // Entries may overlap: what they hold is read at most twice the file's length in all.
  let held = 0;
  for (let i = 0; i < count; i++) {
    const entry = 6 + 16 * i;
    sizes.push([u8(b, entry) || 256, u8(b, entry + 1) || 256]);
    const [length, offset] = [u32le(b, entry + 8), u32le(b, entry + 12)];
    if (offset + length > b.length || (held += length) > 2 * b.length) throw new Truncated();
    const image = b.subarray(offset, offset + length);
    sizes.push(...(startsWith(image, pngSignature) ? png(image)!.sizes : [dibSize(image, 0, true)]));
  }
  return { type: 'image/x-icon', sizes };
}

const readers = [png, jpeg, gif, webp, bmp, icon];

// Whether the engine may decode these bytes within the bounds, and as what type. An AVIF, a
// format the engine does not take, or a header that does not read whole is refused.
export function checkImageBytes(bytes: Uint8Array, bounds: ImageBounds = imageBounds): ImageVerdict {
  if (bytes.length > bounds.maxBytes) return { ok: false, why: 'bytes' };
  let found: Sizes | null = null;
  try {
    for (const read of readers) if ((found = read(bytes))) break;
  } catch {
    found = null;
  }
  if (!found) return { ok: false, why: 'unreadable' };
  const [width, height] = found.sizes[0];
  if (found.sizes.some(([w, h]) => !(w > 0 && h > 0))) return { ok: false, why: 'unreadable' };
  const largest = found.sizes.reduce((most, size) => (size[0] * size[1] > most[0] * most[1] ? size : most));
  const pixels = largest[0] * largest[1];
  if (pixels > bounds.maxPixels || pixels * 4 + (found.extraBytes ?? 0) > bounds.maxDecodeBytes) {
    return { ok: false, why: 'pixels', width: largest[0], height: largest[1] };
  }
  return { ok: true, type: found.type, width, height };
}

const megabytes = Math.round(imageBounds.maxBytes / (1024 * 1024));

// What the user reads in the image's place.
export function refusalNotice(refusal: ImageRefusal): string {
  if (refusal.why === 'pixels') return `Esta imagem é grande demais para mostrar (${refusal.width} × ${refusal.height} píxeis).`;
  if (refusal.why === 'bytes') return `Esta imagem é grande demais para mostrar (mais de ${megabytes} MB).`;
  return 'Não é possível mostrar esta imagem: o formato não é reconhecido.';
}
