import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeProject, projectRoot, type FakeFile } from '../../test/fake-project';
import { buildCodingTools } from '../tools/index';
import { changeRecorder } from './change-record';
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

afterEach(async () => {
  vi.useRealTimers();
  // The unmounted session's last save is made a moment later, and must not reach the next test.
  cleanup();
  await new Promise((r) => setTimeout(r, 0));
  saves.length = 0;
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

describe('the record of an approved edit', () => {
  it('holds the change, pending, before the file is written, and done once it is', async () => {
    const project = fakeProject({ 'a.txt': 'a\n' });
    const { result } = renderHook(() => useSession([{ kind: 'user', text: 'muda a.txt' }]));
    const [, , , , , , , write] = buildCodingTools({ allowList: [], onChange: changeRecorder(result.current.thread, result.current.autosave) });
    const ctx = { cwd: projectRoot, confirm: async () => true, signal: new AbortController().signal };
    let ran: Promise<unknown> = Promise.resolve();
    act(() => void (ran = write.run({ path: 'a.txt', content: 'b\n' }, ctx)));

    await vi.waitFor(() => expect(saves).toHaveLength(1));
    expect(changeIn(saves[0].items)).toEqual({ ...change, antes: 'a\n', depois: 'b\n', pending: true });
    expect(project.writes).toEqual([]);
    await landNext();
    await act(() => ran);
    expect(project.files.get('a.txt')).toBe('b\n');
    expect(changeIn(result.current.thread.itemsRef.current)).toEqual({ ...change, antes: 'a\n', depois: 'b\n' });
  });

  it('loses the pending row of a write that found the file changed', async () => {
    const project = fakeProject({ 'a.txt': 'a\n' });
    const { result } = renderHook(() => useSession([{ kind: 'user', text: 'muda a.txt' }]));
    const [, , , , , , , write] = buildCodingTools({ allowList: [], onChange: changeRecorder(result.current.thread, result.current.autosave) });
    const confirm = async () => (project.files.set('a.txt', 'mexido\n'), true);
    let ran: Promise<unknown> = Promise.resolve();
    act(() => void (ran = write.run({ path: 'a.txt', content: 'b\n' }, { cwd: projectRoot, confirm, signal: new AbortController().signal })));
    await landNext();
    await act(() => ran);
    expect(result.current.thread.itemsRef.current.map((item) => item.kind)).toEqual(['user']);
    expect(project.files.get('a.txt')).toBe('mexido\n');
  });

  // The file of a row left pending by an app that ended, and whether the row stays, as done.
  it.each<[string, FakeFile | undefined, string, boolean]>([
    ['holds the text after: written, and undone by "Desfazer"', 'b\n', 'a\n', true],
    ['holds the text before: never written, nothing to undo', 'a\n', 'a\n', false],
    ['a file to create that is not there: never written', undefined, '', false],
    ['edited since: kept, its undo refuses to write', 'mexido\n', 'a\n', true],
    ['unreadable: kept, its undo refuses to write', { error: 'Permission denied (os error 13)' }, 'a\n', true],
  ])('a pending row whose file %s', async (_, file, antes, kept) => {
    fakeProject(file === undefined ? {} : { 'a.txt': file });
    const pending: ChangeItem = { ...change, antes, depois: 'b\n', pending: true };
    const { result } = renderHook(() => useSession([{ kind: 'user', text: 'muda a.txt' }, pending]));
    await vi.waitFor(() => expect(result.current.thread.items).not.toContain(pending));
    expect(result.current.thread.items.slice(1)).toEqual(kept ? [{ ...change, antes, depois: 'b\n' }] : []);
  });
});
