// The chat screen alone, with an in-page service, for the opening and scrolling benchmark:
// `window.openConversation()` opens a conversation of 500 messages.
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import { ApiTransport } from '../../web/app/api-transport';
import type { ConversationSummary, ModelRecord } from '../../web/app/api-types';
import type { ChatMessage } from '../../web/app/message-types';
import { PlatformProvider, TransportProvider, type PlatformAdapter } from '../../web/app/providers';
import { ChatScreen } from '../../web/chat/screen/ChatScreen';

class PageTransport extends ApiTransport {
  async request(path: string): Promise<Response> {
    if (path.startsWith('/api/groups')) return Response.json({ groups: [] });
    if (path.startsWith('/api/conversations')) return Response.json({ conversations: [], nextCursor: null });
    return new Response(null, { status: 204 });
  }
}

const models: ModelRecord[] = [
  { spec: 'mock/vebo-ruvel-1', label: 'Vebo Ruvel 1', vision: true },
  { spec: 'deepseek/deepseek-v4-flash', label: 'Vebo Lirvo 1' },
];

const reply = (i: number) =>
  [
    `## Passo ${i}`,
    `Uma resposta com **negrito**, _itálico_ e \`código\` para a pergunta ${i}. `.repeat(3),
    '- primeiro ponto\n- segundo ponto\n- terceiro ponto',
    i % 5 === 0 ? '| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |' : '',
    i % 7 === 0 ? '```ts\nconst total = itens.reduce((a, b) => a + b, 0);\n```' : '',
  ].join('\n\n');

function thread(count: number): ChatMessage[] {
  const messages: ChatMessage[] = [];
  for (let i = 0; i < count; i++) {
    const user = i % 2 === 0;
    const text = user ? `Pergunta número ${i / 2}: como faço isto?` : reply(i);
    messages.push({
      id: `m${i}`,
      conversationId: 'c1',
      parentId: i === 0 ? null : `m${i - 1}`,
      role: user ? 'user' : 'assistant',
      content: [{ type: 'text', text }],
      text,
      model: user ? null : 'mock/vebo-ruvel-1',
      status: 'complete',
      inputTokens: 0,
      outputTokens: 0,
      costUsd: 0,
      error: null,
      createdAt: new Date(2026, 0, 1, 0, i).toISOString(),
    });
  }
  return messages;
}

const conversation: ConversationSummary = { id: 'c1', title: 'Conversa longa', pinned: false, groupId: null, lastMessageAt: null };
const platform: PlatformAdapter = { navigate: () => {}, replaceUrl: () => {}, copyText: async () => {} };
const transport = new PageTransport();

declare global {
  interface Window {
    openConversation(): void;
  }
}

function Page() {
  const [open, setOpen] = useState<{ messages: ChatMessage[] } | null>(null);
  window.openConversation = () => setOpen({ messages: thread(500) });
  return (
    <TransportProvider transport={transport}>
      <PlatformProvider adapter={platform}>
        <ChatScreen
          user={{ name: 'Ana Bench', email: 'bench@vebochat.test' }}
          models={models}
          conversations={[conversation]}
          {...(open ? { initialConversation: conversation, initialMessages: open.messages } : {})}
          onSignOut={() => {}}
          onOpenSettings={() => {}}
          onExportDocument={() => {}}
        />
      </PlatformProvider>
    </TransportProvider>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
