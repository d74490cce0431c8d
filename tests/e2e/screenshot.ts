// The colour of one pixel of a WebDriver screenshot: what the engine put on the screen there,
// frames included, rather than what a style claims.
import { inflateSync } from 'node:zlib';
import type { AppSession } from './harness';

// The unfiltered rows of an 8-bit RGB or RGBA PNG, as WebDriver hands them out.
function pngRows(png: Buffer): { rows: Buffer[]; channels: number } {
  let width = 0;
  let height = 0;
  let channels = 0;
  const data: Buffer[] = [];
  for (let at = 8; at < png.length; ) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const body = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) throw new Error('unexpected PNG format');
      channels = body[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows: Buffer[] = [];
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const left = i >= channels ? line[i - channels] : 0;
      const up = previous[i];
      const upLeft = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - upLeft;
        const [pa, pb, pc] = [Math.abs(p - left), Math.abs(p - up), Math.abs(p - upLeft)];
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      line[i] = (line[i] + add) & 0xff;
    }
    rows.push(line);
    previous = line;
  }
  return { rows, channels };
}

// The RGB colour at (x, y) of the element's screenshot, in its own pixels.
export async function elementPixel(app: AppSession, selector: string, x: number, y: number): Promise<number[]> {
  const element = await app.browser.$(selector);
  const png = Buffer.from(await app.browser.takeElementScreenshot(element.elementId), 'base64');
  const { rows, channels } = pngRows(png);
  return [...rows[y].subarray(x * channels, x * channels + 3)];
}
