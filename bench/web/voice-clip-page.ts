// A minute of 48 kHz capture, cut into the 2,048-sample chunks the capture worklet delivers, made
// into a dictation clip the way the recorder does: `window.clip('worker')` through the page's clip
// worker, `window.clip('in place')` on the page's thread, `window.clip('wavefile')` with the npm
// wavefile package (linear interpolation, no filter). `window.prepare()` makes fresh chunks first,
// since a clip made in the worker takes their buffers.
import { WaveFile } from 'wavefile';
import { clipInPlace, pageClipMaker } from '../../web/chat/voice/clip-maker';

export type ClipWay = 'worker' | 'in place' | 'wavefile';

declare global {
  interface Window {
    prepare(): void;
    clip(way: ClipWay): Promise<{ ms: number; bytes: number }>;
  }
}

const rate = 48_000;
const block = 2048;
let chunks: Float32Array[] = [];

window.prepare = () => {
  chunks = [];
  for (let at = 0; at < rate * 60; at += block) {
    const chunk = new Float32Array(Math.min(block, rate * 60 - at));
    for (let i = 0; i < chunk.length; i++) chunk[i] = 0.6 * Math.sin((2 * Math.PI * 440 * (at + i)) / rate) + 0.1 * Math.sin((at + i) / 7);
    chunks.push(chunk);
  }
};

function wavefile(): Blob {
  const minute = new Float32Array(rate * 60);
  chunks.forEach((chunk, k) => minute.set(chunk, k * block));
  const wav = new WaveFile();
  wav.fromScratch(1, rate, '32f', minute);
  wav.toSampleRate(16_000, { method: 'linear', LPF: false });
  wav.toBitDepth('16');
  return new Blob([wav.toBuffer()], { type: 'audio/wav' });
}

window.clip = async (way) => {
  const start = performance.now();
  const clip = way === 'wavefile' ? wavefile() : await (way === 'worker' ? pageClipMaker() : clipInPlace)(chunks, rate);
  return { ms: performance.now() - start, bytes: clip.size };
};

// The worker starts with the page, as it does with the first recording.
pageClipMaker();
document.getElementById('root')!.innerHTML = '<p class="bench-ready">pronto</p>';
