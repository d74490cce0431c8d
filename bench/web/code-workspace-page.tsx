// A code workspace alone, for the benchmarks of its saved sessions: `window.openSession()` opens a
// saved session of 2,000 thread items (stored by `window.seedSession()`), `window.openSession('vazia')`
// an empty one. `window.prepareSaves()` makes a fresh session of nearly 2,000,000 characters, which
// `window.save('first')` stores, `window.save('next')` stores again after one new item, and
// `window.save('bare')` writes as one bare localStorage.setItem of as many characters, which
// `window.dropBare()` removes again. `window.prepareMove()` leaves such a session in local storage,
// as an earlier version kept it, and `window.move()` opens it: moved into IndexedDB and read back.
import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import '../../web/styles/index.css';
import type { AgentMessage } from '../../web/agent/types';
import type { Mirror } from '../../web/code/mirror/session-mirror';
import { CodeWorkspace } from '../../web/code/workspace/CodeWorkspace';
import { sessionKey } from '../../web/code/workspace/saved-session';
import { loadSavedSession, saveSession } from '../../web/code/workspace/session-store';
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

type SaveKind = 'first' | 'next' | 'bare';

declare global {
  interface Window {
    seedSession(): Promise<void>;
    openSession(id?: string): void;
    prepareSaves(): number;
    save(kind: SaveKind): Promise<void>;
    dropBare(): void;
    prepareMove(): number;
    move(): Promise<void>;
  }
}

let pending: { key: string; list: ThreadItem[]; messages: AgentMessage[]; text: string } | null = null;
let saves = 0;

window.prepareSaves = () => {
  // 2,000 items and a conversation, just under 2,000,000 characters in all; new objects each
  // time, so no save finds the text of an earlier one.
  const list = items(2000, 3000);
  const messages = conversation(380_000);
  pending = { key: sessionKey(account, `gravar-${saves++}`), list, messages, text: JSON.stringify({ items: list, messages, at: Date.now() }) };
  return pending.text.length;
};

window.dropBare = () => localStorage.removeItem('bare');

let moving = '';
window.prepareMove = () => {
  const text = JSON.stringify({ items: items(2000, 3000), messages: conversation(380_000), at: Date.now() });
  moving = sessionKey(account, `mover-${saves++}`);
  localStorage.setItem(moving, text);
  return text.length;
};

window.move = async () => {
  if ((await loadSavedSession(moving)) === null || localStorage.getItem(moving) !== null) throw new Error('not moved');
};

window.save = async (kind) => {
  const { key, list, messages, text } = pending!;
  if (kind === 'bare') return localStorage.setItem('bare', text);
  if (kind === 'next') list.push({ kind: 'assistant', text: `mais uma resposta ${list.length}` });
  if (!(await saveSession(key, [...list], messages))) throw new Error('not saved');
};

function Page() {
  const [open, setOpen] = useState<string | null>(null);
  window.seedSession = async () => {
    localStorage.clear();
    await saveSession(sessionKey(account, 'longa'), items(2000, 300), conversation(1000));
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
