// The message list alone, fed by the real sending and streaming logic from an in-page client
// that sends a reply of 4,000 pieces at 200 events per second: `window.startStream(n)` sends,
// `window.streamEnded()` tells when the reply is stored.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import type { ChatReply } from '../../web/app/api-types';
import { chatStore } from '../../web/chat/chat-store';
import type { ChatClient } from '../../web/chat/stream-reader';
import { MessageList } from '../../web/chat/thread/MessageList';
import { createChat } from '../../web/chat/use-chat';
import { longReply } from './markdown-fixture';

const pieceCount = 4000;
const eventGapMs = 5;

const piecesOf = (variant: number) => (longReply(variant, 60_000).match(/\S+\s*|\s+/g) ?? []).slice(0, pieceCount);
const wait = (ms: number) => new Promise((done) => setTimeout(done, ms));

async function* replyEvents(pieces: string[]): AsyncGenerator<unknown> {
  const start = performance.now();
  for (let i = 0; i < pieces.length; i++) {
    // Keep to 200 events per second overall, whatever the timer's own drift.
    const due = start + i * eventGapMs;
    const now = performance.now();
    if (due > now) await wait(due - now);
    yield { type: 'delta', text: pieces[i] };
  }
  yield { type: 'done', reason: 'complete' };
}

let replies = 0;
let nextPieces: string[] = [];
const client = {
  send: async (): Promise<ChatReply> => ({
    conversationId: 'c1',
    messageId: `a${++replies}`,
    events: replyEvents(nextPieces),
    disconnect() {},
  }),
} as unknown as ChatClient;

const chat = createChat({ client, platform: { replaceUrl() {} }, callbacks: () => ({}) });

declare global {
  interface Window {
    startStream(variant: number): void;
    streamEnded(): boolean;
  }
}

// Each reply starts a new conversation, with text that no cache has seen.
window.startStream = (variant) => {
  chatStore.getState().reset();
  nextPieces = piecesOf(variant);
  void chat.send('Escreve um texto longo');
};
window.streamEnded = () => {
  const state = chatStore.getState();
  return state.streamingId === null && !state.pending && state.messages.length === 2;
};

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <div className="vb-main" style={{ height: '100vh', display: 'flex', flexDirection: 'column' }}>
      <MessageList />
    </div>
  </StrictMode>,
);
