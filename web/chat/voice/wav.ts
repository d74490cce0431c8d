// Dictation clips: capture-rate samples brought to 16 kHz and written as a 16-bit mono WAV.
export const CLIP_RATE = 16_000;

const HEADER_BYTES = 44;
const littleEndian = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;

// Linear interpolation between the two neighbours of each output instant. A rate below 16 kHz is
// brought up the same way, so a clip always holds what its header declares.
export function resampleTo16k(samples: Float32Array, rate: number): Float32Array {
  if (rate === CLIP_RATE) return samples;
  const step = rate / CLIP_RATE;
  const n = samples.length;
  const out = new Float32Array(Math.floor(n / step));
  for (let u = 0; u < out.length; u++) {
    const p = u * step;
    const i = p | 0;
    const a = i < n ? samples[i] : 0;
    const b = i + 1 < n ? samples[i + 1] : a;
    out[u] = a + (b - a) * (p - i);
  }
  return out;
}

function ascii(view: DataView, at: number, text: string): void {
  for (let i = 0; i < text.length; i++) view.setUint8(at + i, text.charCodeAt(i));
}

// A 44-byte RIFF header, then each sample clamped to [-1, 1], scaled (negative by 32768, the
// rest by 32767) and truncated toward zero.
export function encodeWav(samples: Float32Array, rate: number = CLIP_RATE): ArrayBuffer {
  const k = samples.length;
  const buffer = new ArrayBuffer(HEADER_BYTES + 2 * k);
  const view = new DataView(buffer);
  ascii(view, 0, 'RIFF');
  view.setUint32(4, 36 + 2 * k, true);
  ascii(view, 8, 'WAVE');
  ascii(view, 12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, 1, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, rate, true);
  view.setUint32(28, rate * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  ascii(view, 36, 'data');
  view.setUint32(40, 2 * k, true);
  const scale = (s: number) => (s < 0 ? (s < -1 ? -32768 : s * 32768) : s > 1 ? 32767 : s * 32767);
  if (littleEndian) {
    // A typed array writes in the machine's order, which is the file's here: much faster than
    // a DataView call per sample.
    const pcm = new Int16Array(buffer, HEADER_BYTES, k);
    for (let i = 0; i < k; i++) pcm[i] = scale(samples[i]);
  } else {
    for (let i = 0; i < k; i++) view.setInt16(HEADER_BYTES + 2 * i, scale(samples[i]), true);
  }
  return buffer;
}

// What the page sends the clip worker: a recording's chunks a batch at a time, then its rate,
// which ends the clip.
export type ClipRequest = { chunks: Float32Array[] } | { rate: number };

// The chunks joined, brought to 16 kHz and encoded. Made where the bytes are, since handing a
// megabyte over to a Blob is a copy (and a slow one, in some engines, on a busy page).
export function makeClip(chunks: readonly Float32Array[], rate: number): Blob {
  const samples = new Float32Array(chunks.reduce((sum, chunk) => sum + chunk.length, 0));
  let at = 0;
  for (const chunk of chunks) {
    samples.set(chunk, at);
    at += chunk.length;
  }
  return new Blob([encodeWav(resampleTo16k(samples, rate), CLIP_RATE)], { type: 'audio/wav' });
}
