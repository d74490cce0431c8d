import { describe, expect, it } from 'vitest';
import { encodeWav, resampleTo16k } from './wav';

function header(buffer: ArrayBuffer) {
  const view = new DataView(buffer);
  const text = (at: number) => String.fromCharCode(...new Uint8Array(buffer, at, 4));
  return {
    riff: text(0),
    riffSize: view.getUint32(4, true),
    wave: text(8),
    fmt: text(12),
    fmtSize: view.getUint32(16, true),
    pcm: view.getUint16(20, true),
    channels: view.getUint16(22, true),
    rate: view.getUint32(24, true),
    byteRate: view.getUint32(28, true),
    frame: view.getUint16(32, true),
    bits: view.getUint16(34, true),
    data: text(36),
    dataSize: view.getUint32(40, true),
  };
}

describe('encodeWav', () => {
  it.each([0, 1, 1000])('writes %i samples as 44 + 2k bytes under a 16 kHz mono 16-bit header', (k) => {
    const buffer = encodeWav(new Float32Array(k));
    expect(buffer.byteLength).toBe(44 + 2 * k);
    expect(header(buffer)).toEqual({
      riff: 'RIFF', riffSize: 36 + 2 * k, wave: 'WAVE', fmt: 'fmt ', fmtSize: 16, pcm: 1, channels: 1,
      rate: 16000, byteRate: 32000, frame: 2, bits: 16, data: 'data', dataSize: 2 * k,
    });
  });

  it('scales negatives by 32768 and the rest by 32767, clamping first and dropping the fraction', () => {
    const input = [-1, 0.5, 1, 0, -0.5, 1.5, -3, 0.99999, -0.00001];
    const pcm = new DataView(encodeWav(Float32Array.from(input)), 44);
    const stored = input.map((_, i) => pcm.getInt16(2 * i, true));
    expect(stored).toEqual([-32768, 16383, 32767, 0, -16384, 32767, -32768, 32766, 0]);
  });
});

describe('resampleTo16k', () => {
  it('keeps 16 kHz samples as they are', () => {
    const samples = Float32Array.from([0.1, 0.2, 0.3]);
    expect(resampleTo16k(samples, 16000)).toBe(samples);
  });

  it.each([
    ['48 kHz to a third, on whole samples', 48000, [0, 1, 2, 3, 4, 5, 6, 7], [0, 3]],
    ['44.1 kHz, between two neighbours', 44100, [0, 0, 0, 4, 0, 0], [0, 3.025]],
    ['8 kHz up to twice as many, the last held', 8000, [0, 1, 2], [0, 0.5, 1, 1.5, 2, 2]],
    ['fewer input samples than one step', 48000, [0.5, 0.5], []],
  ])('%s', (_name, rate, input, expected) => {
    const out = [...resampleTo16k(Float32Array.from(input), rate)];
    expect(out.length).toBe(expected.length);
    out.forEach((value, i) => expect(value).toBeCloseTo(expected[i], 5));
  });

  it('gives floor(n / 3) samples from n at 48 kHz', () => {
    for (const n of [2048, 2049, 2050, 48000 * 3 + 1]) expect(resampleTo16k(new Float32Array(n), 48000).length).toBe(Math.floor(n / 3));
  });
});
