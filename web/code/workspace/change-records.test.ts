import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeProject, projectRoot } from '../../test/fake-project';
import type { ChangeItem, ThreadItem } from './thread-items';
import { useAutosave } from './use-autosave';
import { useChangeUndo } from './use-change-undo';
import { useThread } from './use-thread';

// Every save the workspace makes, held until the test lets it land.
const saves = vi.hoisted(() => [] as { items: readonly unknown[]; land(): void }[]);
vi.mock('./session-store', () => ({
  saveSession: (_key: string, items: readonly unknown[]) => new Promise<boolean>((done) => saves.push({ items, land: () => done(true) })),
}));

const key = 'vebocode.sessao.a/s1';
const change: ChangeItem = { kind: 'mudanca', id: 'mud_1', caminho: 'a.txt', antes: 'a\n', depois: 'b\n', revertida: false };
const changeIn = (items: readonly unknown[]) => (items as ThreadItem[]).find((item): item is ChangeItem => item.kind === 'mudanca')!;

function useSession(items: ThreadItem[]) {
  const thread = useThread({ items, messages: [] });
  const autosave = useAutosave(key, thread, () => {});
  const undo = useChangeUndo({ folder: projectRoot, running: false, thread, autosave });
  return { thread, autosave, undo };
}

async function landNext() {
  await vi.waitFor(() => expect(saves.some((save) => save.land !== noop)).toBe(true));
  const next = saves.find((save) => save.land !== noop)!;
  const land = next.land;
  next.land = noop;
  await act(async () => land());
}
const noop = () => {};

afterEach(() => {
  saves.length = 0;
  vi.useRealTimers();
});

describe('the record of an undo', () => {
  it('is never saved again without the mark, even by a save that was waiting when the undo was stored', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'performance'] });
    const project = fakeProject({ 'a.txt': 'b\n' });
    const step: ThreadItem = { kind: 'tool', label: 'ler a.txt' };
    const { result } = renderHook(() => useSession([{ kind: 'user', text: 'muda a.txt' }, change, step]));

    // A save is being written when a step settles: that row waits for it.
    act(() => result.current.thread.add({ kind: 'assistant', text: 'A ver' }));
    await act(() => vi.advanceTimersByTimeAsync(500));
    expect(saves).toHaveLength(1);
    act(() => result.current.thread.update((items) => items.map((item) => (item === step ? { ...step, ok: true } : item))));

    // The undo is stored behind that save.
    act(() => result.current.undo('mud_1'));
    await vi.waitFor(() => expect(project.files.get('a.txt')).toBe('a\n'));
    await landNext();
    await landNext();
    expect(changeIn(saves[1].items).revertida).toBe(true);
    await vi.waitFor(() => expect(changeIn(result.current.thread.items).revertida).toBe(true));

    // Whatever comes after, timer included, holds the mark.
    for (let k = 0; k < 3; k++) {
      act(() => result.current.thread.add({ kind: 'nota', text: `${k}` }));
      await act(() => vi.advanceTimersByTimeAsync(500));
      while (saves.some((save) => save.land !== noop)) await landNext();
    }
    expect(saves.slice(1).map((save) => changeIn(save.items).revertida)).not.toContain(false);
    expect(saves.length).toBeGreaterThan(2);
  });
});
