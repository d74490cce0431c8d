// A reply's "Ouvir" button alone, with a voice service that answers every piece at once with the
// same short clip, for the benchmark of the wait until the first audio starts. The decoder's time
// and the service's are noted beside the phases, so that what remains is the program's own share.
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import type { ApiTransport } from '../../web/app/api-transport';
import { TransportProvider } from '../../web/app/providers';
import { ReadAloudButton } from '../../web/chat/voice/ReadAloudButton';
import { readAloud } from '../../web/chat/voice/read-aloud-controller';
import { encodeWav } from '../../web/chat/voice/wav';
import { longReply } from './markdown-fixture';

interface Marks {
  pressed: number;
  playing: number;
  service: number;
  decoder: number;
}

declare global {
  interface Window {
    showReply(bytes: number, variant: number): void;
    marks(): Marks | null;
    stopReading(): void;
  }
}

// Half a second of a 440 Hz tone at 16 kHz.
const tone = new Float32Array(8000).map((_, i) => 0.3 * Math.sin((2 * Math.PI * 440 * i) / 16_000));
const clip = encodeWav(tone);

let marks: Marks = { pressed: 0, playing: 0, service: 0, decoder: 0 };

const decode = AudioContext.prototype.decodeAudioData;
AudioContext.prototype.decodeAudioData = async function (this: AudioContext, data: ArrayBuffer) {
  const start = performance.now();
  try {
    return await decode.call(this, data);
  } finally {
    if (marks.playing === 0) marks.decoder += performance.now() - start;
  }
} as typeof AudioContext.prototype.decodeAudioData;

const voice = {
  synthesize: async () => {
    const start = performance.now();
    const answer = { audio: clip, format: 'wav', sampleRate: 16_000 };
    await Promise.resolve();
    if (marks.playing === 0) marks.service += performance.now() - start;
    return answer;
  },
};
const transport = { voice } as unknown as ApiTransport;

document.addEventListener('click', (event) => (marks.pressed = event.timeStamp), true);
readAloud.subscrever(() => {
  if (readAloud.ler().fase === 'a-tocar' && marks.playing === 0) marks.playing = performance.now();
});

const root = createRoot(document.getElementById('root')!);
window.showReply = (bytes, variant) => {
  marks = { pressed: 0, playing: 0, service: 0, decoder: 0 };
  root.render(
    <TransportProvider transport={transport}>
      <div className="bench-reply" key={`${bytes}-${variant}`}>
        <ReadAloudButton id={`r-${bytes}-${variant}`} texto={longReply(variant, bytes)} />
      </div>
    </TransportProvider>,
  );
};
window.marks = () => (marks.playing === 0 ? null : marks);
window.stopReading = () => readAloud.parar();
root.render(<p className="bench-ready">pronto</p>);
