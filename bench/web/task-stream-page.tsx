// One cloud task view fed by an in-page work client: `window.startStream(count, perSecond)` sends
// that many session events (0 per second: as fast as the view takes them) and
// `window.streamEnded()` tells when the last one is on screen. With `sites`, every event is a
// finished page read on a site of its own; `window.longestPause()` is the longest lateness of a 50 ms
// timer since the last start.
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import type { ApiTransport } from '../../web/app/api-transport';
import { TransportProvider } from '../../web/app/providers';
import type { WorkEvent } from '../../web/work/client/task-records';
import { TaskView } from '../../web/work/task/TaskView';
import { paced } from './paced';

declare global {
  interface Window {
    startStream(count: number, perSecond: number, sites?: boolean): void;
    streamEnded(): boolean;
    longestPause(): number;
  }
}

const wait = (ms: number) => new Promise((done) => setTimeout(done, ms));
let plan: { count: number; perSecond: number; sites: boolean } | null = null;
let seq = 1;
let runs = 0;

// A realistic mix: steps, tool calls with live output, plan updates and the odd file.
function eventAt(n: number): WorkEvent {
  const em = new Date(Date.UTC(2026, 2, 2, 10) + n * 100).toISOString();
  switch (n % 5) {
    case 0:
      return { seq: n, tipo: 'passo', em, texto: `Passo ${n}: abri a página e li os preços` };
    case 1:
      return { seq: n, tipo: 'ferramenta', em, fase: 'inicio', chamada: `c${n}`, rotulo: `A ler a página ${n}` };
    case 2:
      return { seq: n, tipo: 'ferramenta', em, fase: 'progresso', chamada: `c${n - 1}`, saida: `linha de saída ${n}\n` };
    case 3:
      return { seq: n, tipo: 'ferramenta', em, fase: 'fim', chamada: `c${n - 2}`, rotulo: `Li a página ${n}` };
    default:
      return n % 50 === 4
        ? { seq: n, tipo: 'plano', em, itens: [{ content: 'Abrir', status: 'completed' }, { content: `Comparar ${n}`, status: 'in_progress' }] }
        : { seq: n, tipo: 'passo', em, texto: `Nota ${n}` };
  }
}

// A finished page read on a site of its own.
function siteReadAt(n: number): WorkEvent {
  const em = new Date(Date.UTC(2026, 2, 2, 10) + n * 100).toISOString();
  const url = `https://site-${n}.passos.example/pagina`;
  return { seq: n, tipo: 'ferramenta', em, fase: 'fim', nome: 'ler_pagina', chamada: `c${n}`, rotulo: `Li a página ${n}`, dados: { tipo: 'pagina', url, titulo: `Página ${n}` } };
}

async function* events(): AsyncGenerator<WorkEvent> {
  for (;;) {
    while (!plan) await wait(20);
    const { count, perSecond, sites } = plan;
    plan = null;
    yield* paced(count, perSecond, () => (sites ? siteReadAt : eventAt)(seq++));
    // A last step that says the run is over once it shows.
    yield { seq: seq++, tipo: 'passo', em: new Date().toISOString(), texto: `Fim ${runs}` };
  }
}

const work = {
  read: async () => ({ id: 't1', status: 'running', sessionId: 's1', goal: 'Compara preços', url: 'https://loja.example' }),
  session: async () => ({ sessao: { id: 's1', tarefa: 't1', estado: 'running', conversationId: 'c1' }, eventos: [] }),
  events: () => events(),
};
// The task never moves to a new run, so the chat's thread is never written.
const thread = { setThread: () => {} };
// Site icons are asked of the page's own origin, which has none: each shows its fallback.
const transport = { work, conversations: { get: async () => ({ messages: [] }) }, enderecoNoServidor: (path: string) => path } as unknown as ApiTransport;

let pause = { longest: 0, due: 0 };
const tick = () => {
  const now = performance.now();
  pause.longest = Math.max(pause.longest, now - pause.due);
  pause.due = now + 50;
  setTimeout(tick, 50);
};
window.startStream = (count, perSecond, sites = false) => {
  runs++;
  pause = { longest: 0, due: performance.now() + 50 };
  plan = { count, perSecond, sites };
};
window.longestPause = () => pause.longest;
setTimeout(tick, 50);
window.streamEnded = () => (document.querySelector('.vb-work-passos')?.textContent ?? '').includes(`Fim ${runs}`);

createRoot(document.getElementById('root')!).render(
  <TransportProvider transport={transport}>
    <div className="vb-thread" style={{ padding: 24 }}>
      <TaskView id="t1" fallback="A começar" aoVivo={false} thread={thread} />
    </div>
  </TransportProvider>,
);
