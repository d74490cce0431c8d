// Speech to text and text to speech. Transcription checks that the clip is a 16 kHz mono 16-bit
// WAV and answers a text that tells its length; synthesis answers a short tone as a WAV, longer
// for a longer text. Failures ("warming_up" 503, 429 with retry-after) come from /__test/fail.
import { HttpError, sendJson } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { parseMultipart } from './files.ts';
import { encodeWav } from '../../web/chat/voice/wav.ts';

export const CLIP_RATE = 16_000;
export const SPEECH_RATE = 24_000;

export interface ClipFacts {
  samples: number;
  seconds: number;
  // The largest absolute sample, from 0 to 1: silence reads 0.
  peak: number;
}

const notAClip = 'O áudio tem de ser WAV PCM de 16 kHz, mono, 16 bits.';

// Reads a canonical WAV clip: RIFF header, a 16-byte PCM format chunk, then the data chunk.
export function readClip(bytes: Buffer): ClipFacts {
  const text = (at: number) => bytes.toString('latin1', at, at + 4);
  if (bytes.length < 44 || text(0) !== 'RIFF' || text(8) !== 'WAVE' || text(12) !== 'fmt ' || text(36) !== 'data') {
    throw new HttpError(400, notAClip);
  }
  const dataBytes = bytes.readUInt32LE(40);
  const wellFormed =
    bytes.readUInt32LE(4) === bytes.length - 8 &&
    bytes.readUInt32LE(16) === 16 &&
    bytes.readUInt16LE(20) === 1 &&
    bytes.readUInt16LE(22) === 1 &&
    bytes.readUInt32LE(24) === CLIP_RATE &&
    bytes.readUInt32LE(28) === CLIP_RATE * 2 &&
    bytes.readUInt16LE(32) === 2 &&
    bytes.readUInt16LE(34) === 16 &&
    dataBytes === bytes.length - 44 &&
    dataBytes % 2 === 0;
  if (!wellFormed) throw new HttpError(400, notAClip);
  const samples = dataBytes / 2;
  let peak = 0;
  for (let i = 0; i < samples; i++) peak = Math.max(peak, Math.abs(bytes.readInt16LE(44 + 2 * i)));
  return { samples, seconds: samples / CLIP_RATE, peak: peak / 32768 };
}

// The transcript names the clip's length and loudness, so a test can compare it with what it recorded.
export function transcriptOf(clip: ClipFacts): string {
  return `Ditado de ${clip.seconds.toFixed(2)} s, pico ${clip.peak.toFixed(2)}.`;
}

function transcribe(ctx: Ctx): void {
  const parts = parseMultipart(ctx.rawBody, ctx.req.headers['content-type']);
  const audio = parts.find((p) => p.name === 'audio' && p.fileName !== null);
  if (!audio) throw new HttpError(400, 'Falta o áudio.');
  sendJson(ctx.res, 200, { text: transcriptOf(readClip(audio.data)) });
}

// A soft tone of 20 ms per character, from 0.3 to 2 seconds, as 24 kHz mono 16-bit WAV (the same
// writer as the app's dictation clips).
export function speechFor(text: string): Buffer {
  const seconds = Math.min(2, Math.max(0.3, text.length * 0.02));
  const tone = new Float32Array(Math.round(seconds * SPEECH_RATE));
  for (let i = 0; i < tone.length; i++) tone[i] = 0.1 * Math.sin((2 * Math.PI * 220 * i) / SPEECH_RATE);
  return Buffer.from(encodeWav(tone, SPEECH_RATE));
}

function synthesize(ctx: Ctx): void {
  const { text } = jsonBody(ctx);
  if (typeof text !== 'string' || text.trim() === '') throw new HttpError(400, 'Falta o texto.');
  const wav = speechFor(text);
  ctx.res.writeHead(200, {
    'content-type': 'audio/wav',
    'content-length': String(wav.length),
    'x-audio-format': 'wav',
    'x-sample-rate': String(SPEECH_RATE),
    'cache-control': 'no-store',
  });
  ctx.res.end(wav);
}

export const voiceRoutes: Route[] = [
  { method: 'POST', path: /^\/api\/voice\/stt$/, auth: true, run: transcribe },
  { method: 'POST', path: /^\/api\/voice\/tts$/, auth: true, run: synthesize },
  {
    method: 'GET',
    path: /^\/api\/voice\/tts$/,
    auth: true,
    run: (ctx) => sendJson(ctx.res, 200, { voices: [{ id: 'pt-PT', nome: 'Português (Portugal)' }] }),
  },
];
