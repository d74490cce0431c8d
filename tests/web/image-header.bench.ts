// The header reader's worst inputs within the 32 MB bound: files of millions of tiny chunks,
// segments or blocks, and entropy data of stuffed bytes, each walked whole on the page's thread.
import { bench, describe } from 'vitest';
import { checkImageBytes } from '../../web/app/ui/image-header';
import { pngChunk, pngHeaderOnly, scanPerComponentJpeg, wideScreenGif } from '../service/crafted-images';

const room = 32 * 1024 * 1024 - 1024;
const repeated = (piece: number[] | Buffer, times: number) => Buffer.concat(Array.from({ length: times }, () => Buffer.from(piece)));
const jpeg = scanPerComponentJpeg(100, 100);
const gif = wideScreenGif(2, 2, 1);
const stuffed = Buffer.alloc(room);
for (let i = 0; i < room; i += 2) stuffed.set([0xff, 0x00], i);

const files = ([
  ['PNG of 2.8 million empty chunks', Buffer.concat([pngHeaderOnly(10, 10), repeated(pngChunk('tEXt', Buffer.alloc(0)), Math.floor(room / 12))])],
  ['JPEG of 8 million empty segments', Buffer.concat([Buffer.from([0xff, 0xd8]), repeated([0xff, 0xfe, 0, 2], Math.floor(room / 4)), jpeg.subarray(2)])],
  ['JPEG whose scan is 32 MB of stuffed bytes', Buffer.concat([jpeg.subarray(0, jpeg.length - 2), stuffed, Buffer.from([0xff, 0xd9])])],
  ['GIF of 11 million empty extensions', Buffer.concat([gif.subarray(0, 19), repeated([0x21, 0xfe, 0], Math.floor(room / 3)), gif.subarray(19)])],
] as [string, Buffer][]).map(([name, file]) => [name, new Uint8Array(file)] as const);

describe('reading an image header within the bound', () => {
  for (const [name, file] of files) bench(name, () => void checkImageBytes(file), { iterations: 5 });
});
