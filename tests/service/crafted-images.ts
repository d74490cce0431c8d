// Images made to test what the app does with an image's size: ordinary ones, and ones whose
// header asks a decoder for gigabytes (a PNG of zero rows, a JPEG with one component per scan,
// a GIF with a huge logical screen, a WebP canvas, a bitmap, an icon holding a huge PNG). Each
// is a few hundred bytes to a few hundred kilobytes; the decoder's cost comes from the header.
import { once } from 'node:events';
import { createDeflate, crc32, deflateSync } from 'node:zlib';

export function pngChunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

const pngSignature = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);

function pngHeader(width: number, height: number, colourType: number): Buffer {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, colourType, 0, 0, 0], 8);
  return pngChunk('IHDR', header);
}

// A PNG of one colour.
export function solidPng(width: number, height: number, [r, g, b]: [number, number, number]): Buffer {
  const row = Buffer.alloc(1 + width * 3);
  for (let x = 0; x < width; x++) row.set([r, g, b], 1 + x * 3);
  const pixels = Buffer.concat(Array.from({ length: height }, () => row));
  return Buffer.concat([pngSignature, pngHeader(width, height, 2), pngChunk('IDAT', deflateSync(pixels)), pngChunk('IEND', Buffer.alloc(0))]);
}

// A grey PNG whose rows are all zero: 23000 × 23000 compresses to about 2 MB (fast deflate).
export async function zeroRowsPng(width: number, height: number): Promise<Buffer> {
  const deflate = createDeflate({ level: 1 });
  const compressed: Buffer[] = [];
  deflate.on('data', (chunk: Buffer) => compressed.push(chunk));
  const rows = 256;
  for (let y = 0; y < height; y += rows) if (!deflate.write(Buffer.alloc((1 + width) * Math.min(rows, height - y)))) await once(deflate, 'drain');
  deflate.end();
  await once(deflate, 'end');
  return Buffer.concat([pngSignature, pngHeader(width, height, 0), pngChunk('IDAT', Buffer.concat(compressed)), pngChunk('IEND', Buffer.alloc(0))]);
}

const segment = (marker: number, body: number[]) => [0xff, marker, (body.length + 2) >> 8, (body.length + 2) & 0xff, ...body];

// A JPEG of `width` × `height` whose components have the given sampling factors (0x11: full
// size), in `scans` scans, each of one component in turn. One Huffman code each (DC 0, end of
// block), so every block is zero and the scans are a few bytes.
export function framedJpeg(width: number, height: number, { marker = 0xc0, factors = [0x11, 0x11, 0x11], scans = 1 } = {}): Buffer {
  const tables = [0xff, 0xd8, ...segment(0xdb, [0, ...Array<number>(64).fill(1)])];
  const components = factors.flatMap((factor, i) => [i + 1, factor, 0]);
  const frame = segment(marker, [8, height >> 8, height & 0xff, width >> 8, width & 0xff, factors.length, ...components]);
  const codes = segment(0xc4, [0x00, 1, ...Array<number>(15).fill(0), 0, 0x10, 1, ...Array<number>(15).fill(0), 0]);
  const scanList = Array.from({ length: scans }, (_, k) => [...segment(0xda, [1, (k % factors.length) + 1, 0x00, 0, 63, 0]), 0, 0, 0, 0]).flat();
  return Buffer.from([...tables, ...frame, ...codes, ...scanList, 0xff, 0xd9]);
}

// A baseline JPEG of three components, each in a scan of its own: the decoder keeps every
// coefficient of the whole image before it draws a pixel.
export const scanPerComponentJpeg = (width: number, height: number) => framedJpeg(width, height, { scans: 3 });

// A progressive JPEG of `width` × `height` that decodes whole, three components at full size: a
// first scan of every DC coefficient, then one of the AC coefficients of each component. Every
// coefficient is zero, each coded by a one-bit code, so each scan is a run of zero bytes.
export function progressiveJpeg(width: number, height: number): Buffer {
  const blocks = Math.ceil(width / 8) * Math.ceil(height / 8);
  const zeros = (bits: number) => Array<number>(Math.ceil(bits / 8)).fill(0);
  const oneCode = (table: number) => [table, 1, ...Array<number>(15).fill(0), 0];
  const head = [0xff, 0xd8, ...segment(0xdb, [0, ...Array<number>(64).fill(1)])];
  const frame = segment(0xc2, [8, height >> 8, height & 0xff, width >> 8, width & 0xff, 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0]);
  const codes = segment(0xc4, [...oneCode(0x00), ...oneCode(0x10)]);
  const dc = [...segment(0xda, [3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 0, 0]), ...zeros(3 * blocks)];
  const ac = [1, 2, 3].flatMap((component) => [...segment(0xda, [1, component, 0x00, 1, 63, 0]), ...zeros(blocks)]);
  return Buffer.concat([Buffer.from(head), Buffer.from(frame), Buffer.from(codes), Buffer.from(dc), Buffer.from(ac), Buffer.from([0xff, 0xd9])]);
}

const u16le = (value: number) => [value & 0xff, value >> 8];

// A GIF whose logical screen is `width` × `height`, with `frames` frames of one pixel.
export function wideScreenGif(width: number, height: number, frames: number): Buffer {
  const frame = [0x21, 0xf9, 4, 0, 10, 0, 0, 0, 0x2c, ...u16le(0), ...u16le(0), ...u16le(1), ...u16le(1), 0, 2, 2, 0x44, 0x01, 0];
  return Buffer.from([...Buffer.from('GIF89a'), ...u16le(width), ...u16le(height), 0x80, 0, 0, 0, 0, 0, 255, 255, 255, ...Array.from({ length: frames }, () => frame).flat(), 0x3b]);
}

const u24le = (value: number) => [value & 0xff, (value >> 8) & 0xff, value >> 16];

function riff(chunks: [string, number[]][]): Buffer {
  const body = chunks.flatMap(([type, data]) => [...Buffer.from(type), ...u16le(data.length), 0, 0, ...data, ...(data.length & 1 ? [0] : [])]);
  return Buffer.from([...Buffer.from('RIFF'), ...u16le(body.length + 4), 0, 0, ...Buffer.from('WEBP'), ...body]);
}

// A lossless WebP bitstream header of `width` × `height` (at most 16384 each), pixels cut short.
const losslessBits = (width: number, height: number) => {
  const bits = (width - 1) | ((height - 1) << 14);
  return [0x2f, bits & 0xff, (bits >>> 8) & 0xff, (bits >>> 16) & 0xff, (bits >>> 24) & 0xff, 0, 0, 0];
};

// A still WebP, lossless; and an animated one whose canvas is `width` × `height` around one small frame.
export const losslessWebp = (width: number, height: number) => riff([['VP8L', losslessBits(width, height)]]);
export const wideCanvasWebp = (width: number, height: number) =>
  riff([
    ['VP8X', [0x02, 0, 0, 0, ...u24le(width - 1), ...u24le(height - 1)]],
    ['ANIM', [0, 0, 0, 0, 0, 0]],
    ['ANMF', [...u24le(0), ...u24le(0), ...u24le(0), ...u24le(0), ...u24le(100), 0, ...Buffer.from('VP8L'), 8, 0, 0, 0, ...losslessBits(1, 1)]],
  ]);

// A 24-bit bitmap's headers with `pixels` bytes of pixels after them.
export function bitmap(width: number, height: number, pixels = 0): Buffer {
  const header = Buffer.alloc(54 + pixels);
  header.write('BM', 0, 'latin1');
  header.writeUInt32LE(header.length, 2);
  header.writeUInt32LE(54, 10);
  header.writeUInt32LE(40, 14);
  header.writeInt32LE(width, 18);
  header.writeInt32LE(height, 22);
  header.writeUInt16LE(1, 26);
  header.writeUInt16LE(24, 28);
  return header;
}

// An icon of one entry holding `image` (a PNG), listed as 16 × 16.
export function iconHolding(image: Buffer): Buffer {
  const directory = Buffer.alloc(22);
  directory.writeUInt16LE(1, 2);
  directory.writeUInt16LE(1, 4);
  directory.set([16, 16, 0, 0], 6);
  directory.writeUInt16LE(1, 10);
  directory.writeUInt16LE(32, 12);
  directory.writeUInt32LE(image.length, 14);
  directory.writeUInt32LE(22, 18);
  return Buffer.concat([directory, image]);
}

// A PNG's header alone (no pixels), enough for a header reader.
export const pngHeaderOnly = (width: number, height: number) => Buffer.concat([pngSignature, pngHeader(width, height, 2)]);

const madeOnce = <T,>(make: () => Promise<T>) => {
  let made: Promise<T> | null = null;
  return () => (made ??= make());
};

// The hostile images by name, as the stand-in service serves them (each made once).
export const hostileImages: Record<string, { mime: string; bytes: () => Promise<Buffer> }> = {
  'png-zeros': { mime: 'image/png', bytes: madeOnce(() => zeroRowsPng(23000, 23000)) },
  'jpeg-scans': { mime: 'image/jpeg', bytes: async () => scanPerComponentJpeg(23000, 23000) },
  'gif-ecra': { mime: 'image/gif', bytes: async () => wideScreenGif(16000, 16000, 60) },
  // Progressive, colour at full size: ten bytes a pixel while decoding; just within the bound.
  'jpeg-progressiva': { mime: 'image/jpeg', bytes: madeOnce(async () => progressiveJpeg(6400, 4100)) },
  'jpeg-progressiva-40mp': { mime: 'image/jpeg', bytes: madeOnce(async () => progressiveJpeg(7900, 5000)) },
};
