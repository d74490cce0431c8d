import { renderHook } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ApprovalRequest } from '../../agent/types';
import type { MirrorCommand } from '../mirror/session-mirror';
import { recordLimit } from './saved-session';
import { loadSavedSession, saveSession } from './session-store';
import { nextChangeId, type ThreadItem } from './thread-items';
import { useAutosave } from './use-autosave';
import { runCommands, type RemoteCommandHandlers } from './use-remote-commands';
import { addAppNote, addUserTask, type WorkspaceThread } from './use-thread';

describe('a batch of phone commands', () => {
  const edit: ApprovalRequest = { kind: 'edit', summary: 'Editar a.txt', patch: { caminho: 'a.txt', antes: 'a\n', depois: 'b\n' } };
  const huge: ApprovalRequest = { kind: 'write', summary: 'Escrever b.txt', patch: { caminho: 'b.txt', antes: '', depois: 'linha\n'.repeat(2000) } };

  function handlers(overrides: Partial<RemoteCommandHandlers> = {}) {
    const calls: string[] = [];
    const log = (name: string) => (...args: unknown[]) => void calls.push(`${name} ${args.join(' ')}`.trim());
    const all: RemoteCommandHandlers = {
      mirror: () => null,
      polled: () => {},
      canSendNow: () => true,
      pending: () => ({ id: 'ap_1', request: edit }),
      answer: log('answer'),
      stop: log('stop'),
      setBrand: log('brand'),
      setEffort: log('effort'),
      send: log('send'),
      ...overrides,
    };
    return { all, calls };
  }

  it.each<[string, MirrorCommand[], Partial<RemoteCommandHandlers>, string[], string[]]>([
    ['a message waits behind a model change', [{ id: '1', kind: 'model', model: 'lirvo' }, { id: '2', kind: 'message', text: 'x' }], {}, ['brand lirvo'], ['1']],
    ['a message waits while a task runs', [{ id: '1', kind: 'message', text: 'x' }, { id: '2', kind: 'stop' }], { canSendNow: () => false }, ['stop'], ['2']],
    ['an approval of another question does nothing', [{ id: '1', kind: 'approve', approvalId: 'ap_0' }], {}, [], ['1']],
    ['a denial answers the waiting question', [{ id: '1', kind: 'deny', approvalId: 'ap_1' }], {}, ['answer ap_1 false'], ['1']],
    ['an approval that needs the computer waits for it', [{ id: '1', kind: 'approve', approvalId: 'ap_1' }], { pending: () => ({ id: 'ap_1', request: huge }) }, [], ['1']],
    ['unknown brands and levels are ignored', [{ id: '1', kind: 'model', model: 'gpt' }, { id: '2', kind: 'effort', effort: 'high' }, { id: '3', kind: 'effort', effort: 'turbo' }], {}, ['effort high'], ['1', '2', '3']],
    ['a message is sent', [{ id: '1', kind: 'message', text: 'olá' }], {}, ['send olá'], ['1']],
  ])('%s', (_, commands, overrides, effects, handled) => {
    const { all, calls } = handlers(overrides);
    expect(runCommands(commands, all)).toEqual(handled);
    expect(calls).toEqual(effects);
  });
});

describe('saving a session', () => {
  const key = 'vebocode.sessao.a/s1';
  const big = (k: number): ThreadItem => ({ kind: 'assistant', text: `${k}`.padEnd(100_000, '.') });

  it('drops the oldest half of the items when the record is too long, and keeps the conversation whole', async () => {
    const items = Array.from({ length: 30 }, (_, k) => big(k));
    const messages = [{ role: 'user' as const, content: 'x'.repeat(50_000) }];
    expect(await saveSession(key, items, messages, 5)).toBe(true);
    const text = localStorage.getItem(key)!;
    expect(text.length).toBeLessThanOrEqual(recordLimit);
    const saved = (await loadSavedSession(key))!;
    expect(saved.items).toEqual(items.slice(15));
    expect(saved.messages).toEqual(messages);
    expect(saved.at).toBe(5);
  });

  it('drops half, then all items when storage refuses, and answers false when even that fails', async () => {
    const items = Array.from({ length: 4 }, (_, k): ThreadItem => ({ kind: 'user', text: `${k}` }));
    const sizes: number[] = [];
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementation((_, value: string) => {
      sizes.push((JSON.parse(value) as { items: unknown[] }).items.length);
      throw new DOMException('cheio', 'QuotaExceededError');
    });
    expect(await saveSession(key, items, [])).toBe(false);
    expect(sizes).toEqual([4, 2, 0]);
    setItem.mockRestore();
  });
});

describe('autosave', () => {
  it('writes only a changed thread, and tells a refusal once until a save succeeds', async () => {
    vi.useFakeTimers();
    const itemsRef = { current: [{ kind: 'user', text: 'a' }] as ThreadItem[] };
    const thread = { itemsRef, messages: { current: [] } } as unknown as WorkspaceThread;
    const onRefused = vi.fn();
    const setItem = vi.spyOn(Storage.prototype, 'setItem');
    const { unmount } = renderHook(() => useAutosave('vebocode.sessao.a/s1', thread, onRefused));
    await vi.advanceTimersByTimeAsync(1500);
    expect(setItem).not.toHaveBeenCalled();
    itemsRef.current = [...itemsRef.current, { kind: 'assistant', text: 'b' }];
    await vi.advanceTimersByTimeAsync(1500);
    expect(setItem).toHaveBeenCalledTimes(1);

    setItem.mockImplementation(() => {
      throw new DOMException('cheio', 'QuotaExceededError');
    });
    for (let k = 0; k < 3; k++) {
      itemsRef.current = [...itemsRef.current, { kind: 'nota', text: `${k}` }];
      await vi.advanceTimersByTimeAsync(500);
    }
    expect(onRefused).toHaveBeenCalledTimes(1);
    unmount();
  });
});

describe('autosave of a row that settles', () => {
  const change: ThreadItem = { kind: 'mudanca', id: 'mud_1', caminho: 'a.txt', antes: 'a', depois: 'b', revertida: false };
  const step: ThreadItem = { kind: 'tool', label: 'editar a.txt' };
  const agent: ThreadItem = {
    kind: 'agent',
    agent: { id: 'ag_1', title: 'ler', status: 'running', inputTokens: 0, outputTokens: 0, elapsedMs: 0 },
  };
  const answer: ThreadItem = { kind: 'assistant', text: 'A ver' };

  // Each row as saved, then as it stands later, and whether that is saved before the next tick.
  it.each<[string, ThreadItem, ThreadItem, boolean]>([
    ['a change undone', change, { ...change, revertida: true }, true],
    ['a step whose approval was answered', step, { ...step, ok: false }, true],
    ['a subagent that finished', agent, { kind: 'agent', agent: { ...agent.agent, status: 'completed', output: 'feito' } }, true],
    ['a streamed answer that grew', answer, { kind: 'assistant', text: 'A ver o ficheiro' }, false],
  ])('%s', async (_, before, after, atOnce) => {
    vi.useFakeTimers();
    const key = 'vebocode.sessao.a/s2';
    const user: ThreadItem = { kind: 'user', text: 'muda a.txt' };
    const itemsRef: { current: ThreadItem[] } = { current: [user] };
    const threadOf = (items: ThreadItem[]) => ({ items, itemsRef, messages: { current: [] } }) as unknown as WorkspaceThread;
    const { rerender, unmount } = renderHook(({ items }) => useAutosave(key, threadOf(items), () => {}), {
      initialProps: { items: [user] as ThreadItem[] },
    });
    itemsRef.current = [user, before, answer];
    rerender({ items: itemsRef.current });
    await vi.advanceTimersByTimeAsync(500);
    expect((await loadSavedSession(key))!.items).toHaveLength(3);

    itemsRef.current = [user, after, answer];
    rerender({ items: itemsRef.current });
    await vi.advanceTimersByTimeAsync(10);
    const savedRow = async () => (await loadSavedSession(key))!.items[1];
    if (atOnce) expect(await savedRow()).toEqual(after);
    else expect(await savedRow()).not.toEqual(after);
    unmount();
    await vi.waitFor(async () => expect(await savedRow()).toEqual(after));
  });
});

describe('the conversation', () => {
  it('merges app notes and puts the next task after them', () => {
    const messages: { role: 'user' | 'assistant'; content: string }[] = [{ role: 'assistant', content: 'feito' }];
    addAppNote(messages, 'a pessoa desfez a tua alteração a a.txt.');
    addAppNote(messages, 'a pessoa desfez a tua alteração a b.txt.');
    addUserTask(messages, 'continua');
    expect(messages.at(-1)!.content).toBe(
      '[Nota da app: desde a tua última resposta, a pessoa desfez a tua alteração a a.txt. E a pessoa desfez a tua alteração a b.txt.]\n\ncontinua',
    );
    expect(messages).toHaveLength(2);
  });

  it('numbers a change one above every change id already in the thread', () => {
    const change = (id: string): ThreadItem => ({ kind: 'mudanca', id, caminho: 'a', antes: '', depois: 'x', revertida: false });
    expect(nextChangeId([])).toBe('mud_1');
    expect(nextChangeId([change('mud_9'), change('mud_2'), change('outro')])).toBe('mud_10');
  });
});
