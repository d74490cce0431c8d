// One live view of a task's cloud browser fed by an in-page live group: `window.startFrames(count,
// perSecond)` streams that many 1280 × 800 JPEG frames as the service sends them (server-sent
// events of base64 JPEG, in the bytes of a reply body, the pictures made once up front), and
// `window.frameCounts()` tells how many were received and how many the screen has shown (drawn). `window.pointerBurst(ms)`
// moves the mouse over the frame 1,000 times a second while the user controls it, and
// `window.senderBurst(ms)` adds 1,000 moves a second straight to an input sender; both report the
// requests they caused.
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import type { WorkLiveGroup } from '../../web/work/client/work-group';
import { readLiveMessages } from '../../web/work/client/work-stream';
import { LiveInputSender } from '../../web/work/task/live/input-sender';
import type { LiveInput } from '../../web/work/task/live/live-records';
import { LiveBrowserView } from '../../web/work/task/live/LiveBrowserView';

interface Requests {
  requests: number;
  events: number;
  moves: number;
  mostInFlight: number;
}

declare global {
  interface Window {
    startFrames(count: number, perSecond: number): void;
    frameCounts(): { received: number; shown: number };
    pointerBurst(ms: number): Promise<Requests>;
    senderBurst(ms: number): Promise<Requests>;
  }
}

const wait = (ms: number) => new Promise((done) => setTimeout(done, ms));
// The service's answer to a batch of input takes this long.
const commandLatencyMs = 40;

// A handful of different pictures, so each frame is decoded afresh.
function makeFrames(): string[] {
  const canvas = document.createElement('canvas');
  canvas.width = 1280;
  canvas.height = 800;
  const g = canvas.getContext('2d')!;
  return Array.from({ length: 8 }, (_, n) => {
    const gradient = g.createLinearGradient(0, 0, 1280, 800);
    gradient.addColorStop(0, `hsl(${n * 45} 70% 45%)`);
    gradient.addColorStop(1, `hsl(${n * 45 + 120} 70% 60%)`);
    g.fillStyle = gradient;
    g.fillRect(0, 0, 1280, 800);
    g.fillStyle = '#fff';
    g.font = '32px sans-serif';
    for (let row = 0; row < 20; row++) g.fillText(`Linha ${row} da página ${n}: preços, horários, reservas e mais texto`, 40, 60 + row * 36);
    return canvas.toDataURL('image/jpeg', 0.8).split(',')[1];
  });
}

// Each picture's frame message as the bytes of one event, cut the way a network read would cut it.
const chunkBytes = 64 * 1024;
const frameEvents = makeFrames().map((jpeg) => {
  const bytes = new TextEncoder().encode(`data: ${JSON.stringify({ t: 'frame', jpeg, w: 1280, h: 800, vw: 1280, vh: 800, tapado: false })}\n\n`);
  return Array.from({ length: Math.ceil(bytes.length / chunkBytes) }, (_, n) => bytes.subarray(n * chunkBytes, (n + 1) * chunkBytes));
});
let plan: { count: number; perSecond: number } | null = null;
let received = 0;
let shown = 0;
let requests: Requests = { requests: 0, events: 0, moves: 0, mostInFlight: 0 };
let inFlight = 0;

// A frame is shown when the screen's canvas takes its bitmap, or when its image has loaded.
document.addEventListener('load', (event) => (event.target as Element).classList?.contains('vb-live-frame') && shown++, true);
const transfer = ImageBitmapRenderingContext.prototype.transferFromImageBitmap;
ImageBitmapRenderingContext.prototype.transferFromImageBitmap = function (bitmap) {
  if (bitmap) shown++;
  transfer.call(this, bitmap);
};

function liveBody(): ReadableStream<Uint8Array> {
  const encoder = new TextEncoder();
  return new ReadableStream({
    async start(stream) {
      stream.enqueue(encoder.encode(`data: ${JSON.stringify({ t: 'estado', estado: { controlador: 'utilizador' } })}\n\n`));
      for (;;) {
        while (!plan) await wait(20);
        const { count, perSecond } = plan;
        plan = null;
        const start = performance.now();
        for (let i = 0; i < count; i++) {
          const due = start + (i * 1000) / perSecond;
          if (due > performance.now()) await wait(due - performance.now());
          received++;
          // Each read of the network hands over bytes of its own.
          for (const chunk of frameEvents[i % frameEvents.length]) stream.enqueue(chunk.slice());
        }
      }
    },
  });
}

async function command(_taskId: string, body: Record<string, unknown>): Promise<unknown> {
  if (body.tipo !== 'entrada') return {};
  const eventos = body.eventos as LiveInput[];
  requests.requests++;
  requests.events += eventos.length;
  requests.moves += eventos.filter((e) => e.t === 'rato' && e.acao === 'mover').length;
  requests.mostInFlight = Math.max(requests.mostInFlight, ++inFlight);
  await wait(commandLatencyMs);
  inFlight--;
  return { ok: true };
}

const api: WorkLiveGroup = {
  connect: () => readLiveMessages(liveBody()),
  body: async () => liveBody(),
  command, keyframes: async () => [], keyframe: async () => new Blob() };

// Calls `move(i)` 1,000 times a second for `ms`, ten at a time, then waits for the queue to drain.
async function burst(ms: number, move: (i: number) => void): Promise<Requests> {
  requests = { requests: 0, events: 0, moves: 0, mostInFlight: 0 };
  const start = performance.now();
  let i = 0;
  while (performance.now() - start < ms) {
    const due = Math.floor(performance.now() - start);
    for (; i < due; i++) move(i);
    await wait(10);
  }
  await wait(commandLatencyMs * 3);
  return requests;
}

window.startFrames = (count, perSecond) => {
  received = 0;
  shown = 0;
  plan = { count, perSecond };
};
window.frameCounts = () => ({ received, shown });
window.pointerBurst = (ms) => {
  const image = document.querySelector('.vb-live-frame')!;
  const box = image.getBoundingClientRect();
  return burst(ms, (i) =>
    image.dispatchEvent(new MouseEvent('mousemove', { bubbles: true, clientX: box.left + (i % box.width), clientY: box.top + box.height / 2 })),
  );
};
window.senderBurst = (ms) => {
  const sender = new LiveInputSender((eventos) => command('t1', { tipo: 'entrada', eventos }), () => {});
  return burst(ms, (i) => sender.add({ t: 'rato', acao: 'mover', x: (i % 1000) / 1000, y: 0.5 })).finally(() => sender.dispose());
};

createRoot(document.getElementById('root')!).render(
  <div style={{ padding: 24, maxWidth: 1052 }}>
    <LiveBrowserView taskId="t1" api={api} />
  </div>,
);
