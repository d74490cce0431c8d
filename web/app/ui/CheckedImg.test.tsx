import { render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { base64ToBytes } from '../base64';
import { hugeJpegBase64, jpegBase64, stubObjectUrls } from '../../test/images';
import { readBounded, TooManyBytes } from './bounded-read';
import { base64Source, bytesSource, type ImageSource } from './checked-image';
import { CheckedImg } from './CheckedImg';

const logo = '<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect width="40" height="40" fill="#5b7cfa"/></svg>';
const filtered = '<svg xmlns="http://www.w3.org/2000/svg"><filter id="f"><feGaussianBlur stdDeviation="99"/></filter><rect width="9" height="9" filter="url(#f)"/></svg>';
const textSource = (text: string): ImageSource => bytesSource(text, async () => new TextEncoder().encode(text));

describe('an image from outside', () => {
  it.each<[string, ImageSource, string]>([
    ['a JPEG', base64Source(jpegBase64), 'image/jpeg'],
    ['an SVG logo', textSource(logo), 'image/svg+xml'],
  ])('shows %s from a copy of the bytes it checked, typed as it read them', async (_name, source, type) => {
    const blobs = stubObjectUrls();
    render(<CheckedImg source={source} alt="Logótipo" className="logo" />);
    const image = await screen.findByAltText('Logótipo');
    expect([image.getAttribute('src'), image.className, blobs[0].type]).toEqual(['blob:image-1', 'logo', type]);
  });

  it.each<[string, ImageSource, string]>([
    ['a header past the bounds', base64Source(hugeJpegBase64), 'Esta imagem é grande demais para mostrar (23000 × 23000 píxeis).'],
    ['an SVG with a filter', textSource(filtered), 'Não é possível mostrar esta imagem: o formato não é reconhecido.'],
    ['more bytes than the bound', bytesSource('big', async () => Promise.reject(new TooManyBytes())), 'Esta imagem é grande demais para mostrar (mais de 32 MB).'],
  ])('shows a notice in place of %s, or takes the failure path where asked', async (_name, source, notice) => {
    const view = render(<CheckedImg source={source} alt="x" />);
    expect((await screen.findByRole('status')).textContent).toBe(notice);
    expect(view.container.querySelector('img')).toBeNull();
    view.unmount();
    const onFail = vi.fn();
    render(<CheckedImg source={source} alt="x" refused={null} fallback={<span>inicial</span>} onFail={onFail} />);
    // The fallback also stands in while the bytes are read: the failure comes after it.
    expect(await screen.findByText('inicial')).toBeTruthy();
    await waitFor(() => expect(onFail).toHaveBeenCalledTimes(1));
  });

  it('takes the failure path when the bytes cannot be read', async () => {
    const onFail = vi.fn();
    render(<CheckedImg source={bytesSource('x', () => Promise.reject(new Error('HTTP 404')))} alt="x" onFail={onFail} />);
    await waitFor(() => expect(onFail).toHaveBeenCalledTimes(1));
  });
});

describe('a bounded read', () => {
  const stream = (chunks: number[]) =>
    new Response(new ReadableStream({ pull: (c) => void (chunks.length ? c.enqueue(new Uint8Array(chunks.shift()!)) : c.close()) }));

  it('reads a body within the bound whole, and stops one that passes it', async () => {
    expect((await readBounded(stream([3, 4]), 7)).length).toBe(7);
    const endless = new Response(new ReadableStream({ pull: (c) => c.enqueue(new Uint8Array(1024)) }));
    await expect(readBounded(endless, 10_000)).rejects.toBeInstanceOf(TooManyBytes);
    const declared = new Response(base64ToBytes(jpegBase64), { headers: { 'content-length': '999999999' } });
    await expect(readBounded(declared, 1000)).rejects.toBeInstanceOf(TooManyBytes);
  });
});
