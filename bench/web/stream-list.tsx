// The message list alone, fed by the real sending and streaming logic from an in-page client that
// sends the pieces of a reply at 200 events per second: `window.startStream(n)` sends reply n,
// `window.streamEnded()` tells when the reply is stored. Each streaming benchmark page mounts it
// with its own replies.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import type { ChatReply } from '../../web/app/api-types';
import { chatStore } from '../../web/chat/chat-store';
import { MessageList } from '../../web/chat/thread/MessageList';
import type { ChatClient } from '../../web/chat/stream-reader';
import { createChat } from '../../web/chat/use-chat';

const eventGapMs = 5;

const wait = (ms: number) => new Promise((done) => setTimeout(done, ms));

async function* replyEvents(pieces: string[]): AsyncGenerator<unknown[]> {
  const start = performance.now();
  for (let i = 0; i < pieces.length; i++) {
    // Keep to 200 events per second overall, whatever the timer's own drift.
    const due = start + i * eventGapMs;
    const now = performance.now();
    if (due > now) await wait(due - now);
    yield [{ type: 'delta', text: pieces[i] }];
  }
  yield [{ type: 'done', reason: 'complete' }];
}

declare global {
  interface Window {
    clearThread(): void;
    startStream(variant: number): void;
    streamEnded(): boolean;
  }
}

// The pieces of a reply, as the service sends them: a word with the blanks after it.
export const piecesOf = (text: string) => text.match(/\S+\s*|\s+/g) ?? [];

export function mountStreamingList(piecesFor: (variant: number) => string[], prompt: string): void {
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

  // Each reply starts a new conversation, with text that no cache has seen. The last reply leaves
  // the page before (`clearThread`), not while the next one streams.
  window.clearThread = () => chatStore.getState().reset();
  window.startStream = (variant) => {
    nextPieces = piecesFor(variant);
    void chat.send(prompt);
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
}
