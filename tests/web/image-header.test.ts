// The image header reader and the SVG check, against ordinary images and ones whose header asks
// a decoder for gigabytes, cut short or garbled.
import { describe, expect, it } from 'vitest';
import { checkImageBytes, type ImageVerdict } from '../../web/app/ui/image-header';
import { isDrawableSvg } from '../../web/app/ui/svg-check';
import {
  bitmap,
  framedJpeg,
  iconHolding,
  losslessWebp,
  pngChunk,
  pngHeaderOnly,
  scanPerComponentJpeg,
  solidPng,
  wideCanvasWebp,
  wideScreenGif,
} from '../service/crafted-images';

const bytes = (buffer: Buffer) => new Uint8Array(buffer);
const screenshotJpeg = Buffer.from(
  '/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAAMCAgICAgMCAgIDAwMDBAYEBAQEBAgGBgUGCQgKCgkICQkKDA8MCgsOCwkJDRENDg8QEBEQCgwSExIQEw8QEBD/yQALCAABAAEBAREA/8wABgAQEAX/2gAIAQEAAD8A0s8g/9k=',
  'base64',
);
const smallPng = solidPng(3, 2, [1, 2, 3]);
// An APNG whose second frame reaches far past its 1 × 1 canvas.
const apng = (() => {
  const control = Buffer.alloc(26);
  control.writeUInt32BE(20000, 4);
  control.writeUInt32BE(20000, 8);
  const iend = smallPng.subarray(smallPng.length - 12);
  return Buffer.concat([smallPng.subarray(0, smallPng.length - 12), pngChunk('fcTL', control), iend]);
})();
// Two frame headers, the second one huge: every SOF counts.
const secondFrame = Buffer.concat([screenshotJpeg.subarray(0, screenshotJpeg.length - 2), scanPerComponentJpeg(9000, 9000).subarray(2)]);

const shown = (type: string, width: number, height: number): ImageVerdict => ({ ok: true, type, width, height });
const tooLarge = (width: number, height: number): ImageVerdict => ({ ok: false, why: 'pixels', width, height });
const unreadable: ImageVerdict = { ok: false, why: 'unreadable' };

describe('the image header reader', () => {
  it.each<[string, Buffer, ImageVerdict]>([
    ['an ordinary PNG', smallPng, shown('image/png', 3, 2)],
    ['a PNG of 23000 × 23000', pngHeaderOnly(23000, 23000), tooLarge(23000, 23000)],
    ['an APNG frame past the bound', apng, tooLarge(20000, 20000)],
    ['a PNG header cut short', pngHeaderOnly(10, 10).subarray(0, 20), unreadable],
    ['a PNG whose first chunk is not IHDR', Buffer.concat([smallPng.subarray(0, 12), Buffer.from('IDAT'), smallPng.subarray(16)]), unreadable],
    ['a PNG of zero width', pngHeaderOnly(0, 10), unreadable],
    ['an ordinary JPEG', screenshotJpeg, shown('image/jpeg', 1, 1)],
    ['a JPEG of 23000 × 23000 with one component per scan', scanPerComponentJpeg(23000, 23000), tooLarge(23000, 23000)],
    ['a JPEG whose second frame header is huge', secondFrame, tooLarge(9000, 9000)],
    ['a JPEG cut before its frame header', screenshotJpeg.subarray(0, 80), unreadable],
    ['a JPEG whose frame header defers its height', scanPerComponentJpeg(100, 0), unreadable],
    // Beside the picture, a JPEG read in several scans keeps two bytes a sample of every component.
    ['a baseline JPEG of 36 MP in one scan', framedJpeg(6000, 6000), shown('image/jpeg', 6000, 6000)],
    ['a progressive JPEG of 38 MP, colour at a quarter', framedJpeg(7500, 5000, { marker: 0xc2, factors: [0x22, 0x11, 0x11] }), shown('image/jpeg', 7500, 5000)],
    ['a progressive JPEG of 30 MP, colour at full size', framedJpeg(6000, 5000, { marker: 0xc2 }), tooLarge(6000, 5000)],
    ['a baseline JPEG of 30 MP, one component per scan', scanPerComponentJpeg(6000, 5000), tooLarge(6000, 5000)],
    ['a JPEG with a sampling factor of 0', framedJpeg(100, 100, { factors: [0x01] }), unreadable],
    ['an ordinary GIF', wideScreenGif(2, 2, 3), shown('image/gif', 2, 2)],
    ['a GIF with a 16000 × 16000 screen', wideScreenGif(16000, 16000, 60), tooLarge(16000, 16000)],
    ['a GIF without a frame', wideScreenGif(2, 2, 0), unreadable],
    ['a GIF cut inside its first frame', wideScreenGif(2, 2, 1).subarray(0, 24), unreadable],
    ['an ordinary WebP', losslessWebp(64, 48), shown('image/webp', 64, 48)],
    ['a WebP of 16384 × 16384', losslessWebp(16384, 16384), tooLarge(16384, 16384)],
    ['an animated WebP with a huge canvas', wideCanvasWebp(20000, 20000), tooLarge(20000, 20000)],
    ['a WebP with a garbled bitstream', Buffer.concat([losslessWebp(4, 4).subarray(0, 20), Buffer.from([0x00])]), unreadable],
    ['an ordinary bitmap', bitmap(2, 2, 16), shown('image/bmp', 2, 2)],
    ['a bitmap of 30000 × -30000', bitmap(30000, -30000), tooLarge(30000, 30000)],
    ['an icon holding an ordinary PNG', iconHolding(smallPng), shown('image/x-icon', 16, 16)],
    ['an icon holding a huge PNG', iconHolding(pngHeaderOnly(23000, 23000)), tooLarge(23000, 23000)],
    ['an icon whose entry points past its end', iconHolding(smallPng).subarray(0, 40), unreadable],
    ['an AVIF', Buffer.from('0000001c667479706176696600000000617669666d6966316d696166', 'hex'), unreadable],
    ['text', Buffer.from('not an image'), unreadable],
    ['nothing', Buffer.alloc(0), unreadable],
  ])('%s', (_name, image, verdict) => {
    expect(checkImageBytes(bytes(image))).toEqual(verdict);
  });

  it('refuses more bytes than the bound before reading them', () => {
    expect(checkImageBytes(bytes(smallPng), { maxBytes: 10, maxPixels: 1e9, maxDecodeBytes: 1e12 })).toEqual({ ok: false, why: 'bytes' });
  });
});

const svg = (body: string, head = '') => bytes(Buffer.from(`${head}<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="40">${body}</svg>`));
// Twenty levels of groups, each using the one below twice: a million copies from 40 elements.
const doubling = Array.from({ length: 20 }, (_, i) => `<g id="l${i + 1}"><use href="#l${i}"/><use href="#l${i}"/></g>`).join('');

describe('the SVG check', () => {
  it.each<[string, Uint8Array, boolean]>([
    ['a logo: shapes, text, a gradient, a clip and a style sheet', svg('<defs><linearGradient id="g"><stop offset="0" stop-color="#fff"/></linearGradient><clipPath id="c"><rect width="9" height="9"/></clipPath></defs><style>.a{fill:url(#g);stroke:#000}</style><rect class="a" width="40" height="40" clip-path="url(#c)"/><text x="20" y="26" style="font-size:18px;fill:#fff">V</text>', '<?xml version="1.0" encoding="UTF-8"?>'), true],
    ['a filter', svg('<filter id="f"><feTurbulence numOctaves="1000"/></filter><rect width="4000" height="4000" filter="url(#f)"/>'), false],
    ['a filter in a style', svg('<rect width="9" height="9" style="filter: blur(40px)"/>'), false],
    ['a nested image', svg('<image href="data:image/png;base64,AAAA" width="9" height="9"/>'), false],
    ['a pattern', svg('<pattern id="p" width="0.001" height="0.001"/><rect width="9" height="9" fill="url(#p)"/>'), false],
    ['dashes', svg('<path d="M0 0L1e9 0" stroke="#000" stroke-dasharray="0.001"/>'), false],
    ['references doubling twenty times', svg(`<defs><rect id="l0" width="1" height="1"/>${doubling}</defs><use href="#l20"/>`), false],
    ['a reference to itself', svg('<g id="a"><use href="#a"/></g>'), false],
    ['a reference outside the document', svg('<use href="other.svg#a"/>'), false],
    ['a style sheet by address', svg('<style>@import url(x.css);</style>'), false],
    ['a document type with entities', svg('<text>&a;</text>', '<!DOCTYPE svg [<!ENTITY a "x">]>'), false],
    ['another encoding', svg('', '<?xml version="1.0" encoding="ISO-8859-1"?>'), false],
    ['markup that does not parse', bytes(Buffer.from('<svg xmlns="http://www.w3.org/2000/svg"><rect></svg>')), false],
    ['an HTML page', bytes(Buffer.from('<html><body>x</body></html>')), false],
  ])('%s', (_name, image, drawable) => {
    expect(isDrawableSvg(image)).toBe(drawable);
  });
});
