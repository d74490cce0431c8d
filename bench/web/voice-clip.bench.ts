// A minute of 48 kHz capture made into the 16 kHz 16-bit mono WAV clip that dictation sends:
// the program's resampler and encoder against the npm wavefile package doing the same (linear
// interpolation, no filter). Target: ours at least as fast, and under one frame (16 ms), since
// it runs on the page's thread when a recording stops. Run: npm run bench:voice
import { bench, describe } from 'vitest';
import { WaveFile } from 'wavefile';
import { encodeWav, resampleTo16k } from '../../web/chat/voice/wav';

const rate = 48_000;
const minute = new Float32Array(rate * 60);
for (let i = 0; i < minute.length; i++) minute[i] = 0.6 * Math.sin((2 * Math.PI * 440 * i) / rate) + 0.1 * Math.sin(i / 7);
const expectedBytes = 44 + 2 * 16_000 * 60;
const options = { time: 2000, iterations: 10, warmupIterations: 3 };

describe('60 s of 48 kHz audio to a 16 kHz 16-bit WAV clip', () => {
  bench('resampleTo16k + encodeWav', () => {
    if (encodeWav(resampleTo16k(minute, rate)).byteLength !== expectedBytes) throw new Error('wrong clip');
  }, options);

  bench('wavefile', () => {
    const wav = new WaveFile();
    wav.fromScratch(1, rate, '32f', minute);
    wav.toSampleRate(16_000, { method: 'linear', LPF: false });
    wav.toBitDepth('16');
    if (wav.toBuffer().byteLength !== expectedBytes) throw new Error('wrong clip');
  }, options);
});
