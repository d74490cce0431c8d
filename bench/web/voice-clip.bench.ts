// A minute of 48 kHz capture made into the 16 kHz 16-bit mono WAV clip that dictation sends:
// the program's resampler and encoder against the npm wavefile package doing the same (linear
// interpolation, no filter), in Node. Target: ours at least as fast. The app makes the clip in a
// worker; voice-clip-thread.bench.ts measures what that leaves on the page's thread.
// Run: npm run bench:voice
import { bench, describe } from 'vitest';
import { WaveFile } from 'wavefile';
import { speechChunks, speechPieces } from '../../web/chat/voice/sentence-chunker';
import { encodeWav, resampleTo16k } from '../../web/chat/voice/wav';
import { longReply } from './markdown-fixture';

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
    // Seconds a pass: a few are enough to show the difference.
  }, { time: 0, iterations: 3, warmupIterations: 1 });
});

// Cutting a whole reply into its spoken pieces. "Ouvir" cuts only the first before its request
// goes out (voice-read-aloud.bench.ts measures that wait); the rest are cut as the voice goes.
for (const bytes of [5_000, 20_000, 100_000]) {
  describe(`cutting a ${bytes / 1000} KB reply into spoken pieces`, () => {
    const replies = Array.from({ length: 8 }, (_, variant) => longReply(variant, bytes));
    let next = 0;
    bench('speechChunks', () => {
      if (speechChunks(replies[next++ % replies.length]).length === 0) throw new Error('no pieces');
    }, options);
    bench('the first piece alone', () => {
      if (speechPieces(replies[next++ % replies.length]).next().done) throw new Error('no pieces');
    }, options);
  });
}
