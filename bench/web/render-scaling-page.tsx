// The renderer alone, for the scaling benchmarks: `window.timeReply(text)` mounts a stored reply's
// bubble (its marker scans and the markdown renderer) and answers the milliseconds it took;
// `window.timePieces(text, pieces)` streams pieces onto a reply already `text` long in the message
// list and answers each piece's milliseconds.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import { chatStore } from '../../web/chat/chat-store';
import { MessageBubble } from '../../web/chat/thread/MessageBubble';
import { MessageList } from '../../web/chat/thread/MessageList';
import { loadKatex } from '../../web/render/maths';
import { message } from '../../web/test/messages-fixture';

declare global {
  interface Window {
    benchReady: boolean;
    timeReply(text: string): number;
    timeReplyLaidOut(text: string): { took: number; fold: string };
    timePieces(text: string, pieces: string[]): number[];
  }
}

const stage = document.getElementById('root')!;
let replies = 0;

window.timeReply = (text) => {
  const host = stage.appendChild(document.createElement('div'));
  const root = createRoot(host);
  const started = performance.now();
  flushSync(() => root.render(<MessageBubble message={message({ id: `a${++replies}`, role: 'assistant', text })} />));
  const took = performance.now() - started;
  root.unmount();
  host.remove();
  return took;
};

// Mounts a stored reply's bubble and lays it out: the milliseconds, and what its fold says.
window.timeReplyLaidOut = (text) => {
  const host = stage.appendChild(document.createElement('div'));
  const root = createRoot(host);
  const started = performance.now();
  flushSync(() => root.render(<MessageBubble message={message({ id: `a${++replies}`, role: 'assistant', text })} />));
  void host.offsetHeight;
  const took = performance.now() - started;
  const fold = host.querySelector('.vb-dobra-nota')?.textContent ?? 'whole';
  root.unmount();
  host.remove();
  return { took, fold };
};

window.timePieces = (text, pieces) => {
  const host = stage.appendChild(document.createElement('div'));
  host.style.cssText = 'height: 760px; display: flex; flex-direction: column';
  const root = createRoot(host);
  chatStore.getState().reset();
  chatStore.getState().startStreaming(`a${++replies}`, message({ id: `u${replies}`, role: 'user', text: 'Escreve um texto longo' }));
  flushSync(() => root.render(<MessageList />));
  let shown = text;
  flushSync(() => chatStore.getState().setStreamingText(shown));
  const times = pieces.map((piece) => {
    shown += piece;
    const started = performance.now();
    flushSync(() => chatStore.getState().setStreamingText(shown));
    return performance.now() - started;
  });
  root.unmount();
  host.remove();
  chatStore.getState().reset();
  return times;
};

// Formulas typeset from the first run on, so every run measures the same work.
void loadKatex().then(() => (window.benchReady = true));
