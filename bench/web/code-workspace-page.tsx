// A code workspace alone, for the benchmarks of its saved sessions: `window.openSession()` opens a
// saved session of 2,000 thread items (stored by
// `window.seedSession()`), `window.openSession('vazia')` an empty one; `window.measureSaves()` times saving a 2,000,000-character
// session.
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import type { AgentMessage } from '../../web/agent/types';
import type { Mirror } from '../../web/code/mirror/session-mirror';
import { CodeWorkspace } from '../../web/code/workspace/CodeWorkspace';
import { saveSession, sessionKey } from '../../web/code/workspace/saved-session';
import type { ThreadItem } from '../../web/code/workspace/thread-items';

const account = 'bench@vebochat.test';
const folder = '/home/ana/loja';

function items(count: number, textSize: number): ThreadItem[] {
  const list: ThreadItem[] = [];
  for (let i = 0; list.length < count; i++) {
    const word = `Passo ${i}: uma explicação com **negrito** e \`código\`. `;
    const text = word.repeat(Math.max(1, Math.round(textSize / word.length)));
    list.push({ kind: 'user', text: `Pedido ${i}` });
    list.push({ kind: 'tool', label: `ler src/modulo-${i}.ts`, ok: true });
    list.push({ kind: 'tool', label: `$ npm test -- ${i}`, ok: i % 9 !== 0 });
    list.push({ kind: 'assistant', text });
    if (i % 10 === 0) list.push({ kind: 'mudanca', id: `mud_${i}`, caminho: `src/modulo-${i}.ts`, antes: 'a\nb\nc\n', depois: 'a\nB\nc\n', revertida: false });
  }
  return list.slice(0, count);
}

const conversation = (size: number): AgentMessage[] => [{ role: 'user', content: 'x'.repeat(size) }];

const mirror: Mirror = { id: null, online: false, start: async () => {}, push: async () => {}, poll: async () => [], handled: () => {}, end: async () => {} };

declare global {
  interface Window {
    seedSession(): void;
    openSession(id?: string): void;
    measureSaves(): { first: number; next: number; bare: number; length: number };
  }
}

window.measureSaves = () => {
  // 2,000 items and a conversation, just under 2,000,000 characters in all.
  const list = items(2000, 3000);
  const messages = conversation(380_000);
  const key = sessionKey(account, 'gravar');
  let start = performance.now();
  saveSession(key, list, messages);
  const first = performance.now() - start;
  const grown = [...list, { kind: 'assistant' as const, text: 'mais uma resposta' }];
  start = performance.now();
  saveSession(key, grown, messages);
  const next = performance.now() - start;
  const text = localStorage.getItem(key)!;
  const copy = `${text.slice(0, -1)} `;
  start = performance.now();
  localStorage.setItem(key, copy);
  const bare = performance.now() - start;
  return { first, next, bare, length: text.length };
};

function Page() {
  const [open, setOpen] = useState<string | null>(null);
  window.seedSession = () => {
    localStorage.clear();
    saveSession(sessionKey(account, 'longa'), items(2000, 300), conversation(1000));
  };
  window.openSession = (id = 'longa') => setOpen(id);
  const user = { name: 'Ana Bench', email: account };
  const shell = { activePath: '/code', user, onNavigate: () => {}, onSignOut: () => {} };
  return open !== null ? (
    <CodeWorkspace
      serverUrl="http://127.0.0.1:9"
      token="t"
      user={user}
      shell={shell}
      onUnauthorized={() => {}}
      account={account}
      computerId={null}
      session={{ id: open, cwd: folder, title: 'Sessão longa', at: Date.now() }}
      sessions={[]}
      registration={null}
      onOpenProject={() => {}}
      onSelectSession={() => {}}
      services={{ createModel: () => ({ turn: async function* () {} }), createMirror: () => mirror }}
    />
  ) : (
    <p className="bench-ready">pronto</p>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <Page />
  </StrictMode>,
);
