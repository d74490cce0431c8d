import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { encodeWav } from '../../web/chat/voice/wav.ts';
import { startHarness, type Harness } from './support.ts';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.service.close());

function upload(wav: ArrayBuffer | Uint8Array): Promise<Response> {
  const form = new FormData();
  form.append('audio', new Blob([wav], { type: 'audio/wav' }), 'clip.wav');
  form.append('language', 'pt-PT');
  return h.api('/api/voice/stt', { method: 'POST', body: form });
}

describe('speech to text', () => {
  it('answers the length and loudness of a 16 kHz mono 16-bit clip', async () => {
    const response = await upload(encodeWav(new Float32Array(24_000).fill(0.5)));
    expect(response.status).toBe(200);
    expect(await response.json()).toEqual({ text: 'Ditado de 1.50 s, pico 0.50.' });
  });

  it.each([
    ['another rate', (v: DataView) => v.setUint32(24, 44_100, true)],
    ['two channels', (v: DataView) => v.setUint16(22, 2, true)],
    ['8-bit samples', (v: DataView) => v.setUint16(34, 8, true)],
    ['a data size that lies', (v: DataView) => v.setUint32(40, 10, true)],
    ['not a RIFF file', (v: DataView) => v.setUint8(0, 0)],
  ])('refuses %s', async (_name, spoil) => {
    const wav = encodeWav(new Float32Array(100));
    spoil(new DataView(wav));
    const response = await upload(wav);
    expect(response.status).toBe(400);
    expect(((await response.json()) as { error: string }).error).toMatch(/16 kHz/);
  });

  it('takes a clip longer than a JSON body may be', async () => {
    const response = await upload(encodeWav(new Float32Array(16_000 * 60)));
    expect(await response.json()).toEqual({ text: 'Ditado de 60.00 s, pico 0.00.' });
  });
});

describe('text to speech', () => {
  it('answers a playable WAV, longer for a longer text', async () => {
    const lengths: number[] = [];
    for (const text of ['Olá.', 'Uma frase bastante mais comprida do que a primeira.']) {
      const response = await h.post('/api/voice/tts', { text });
      expect(response.headers.get('content-type')).toBe('audio/wav');
      expect(response.headers.get('x-sample-rate')).toBe('24000');
      const bytes = Buffer.from(await response.arrayBuffer());
      expect(bytes.toString('latin1', 0, 4)).toBe('RIFF');
      expect(bytes.readUInt32LE(40)).toBe(bytes.length - 44);
      lengths.push(bytes.length);
    }
    expect(lengths[1]).toBeGreaterThan(lengths[0]);
    expect((await h.post('/api/voice/tts', { text: ' ' })).status).toBe(400);
  });

  it('fails as a starting voice service when a test asks', async () => {
    await h.control('fail', {
      path: '/api/voice/tts',
      status: 503,
      body: { error: 'A voz está a arrancar.', code: 'warming_up' },
      headers: { 'retry-after': '3' },
    });
    const response = await h.post('/api/voice/tts', { text: 'Olá.' });
    expect(response.status).toBe(503);
    expect(response.headers.get('retry-after')).toBe('3');
    expect(await response.json()).toEqual({ error: 'A voz está a arrancar.', code: 'warming_up' });
    expect((await h.post('/api/voice/tts', { text: 'Olá.' })).status).toBe(200);
  });
});
