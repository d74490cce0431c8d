import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeProject, projectRoot, type FakeFile } from '../../test/fake-project';
import { buildCodingTools } from '../tools/index';
import { lineDiff } from '../diff/line-diff';
import { changedMeanwhileText } from '../tools/projects';
import { changeRecorder, tooLargeNote, tooLargeToRecordText, unrecordedNote, unrecordedText } from './change-record';
import { changeTexts } from './change-span';
import { recordLimit } from './saved-session';
import type { ChangeItem, ThreadItem } from './thread-items';
import { useAutosave } from './use-autosave';
import { useChangeUndo } from './use-change-undo';
import { useThread } from './use-thread';

// Every save the workspace makes, held until the test lets it land.
// A save lands as stored, unless the test said storage refuses every save.
const saves = vi.hoisted(() => [] as { items: readonly unknown[]; land(): void }[]);
const storage = vi.hoisted(() => ({ refuses: false }));
vi.mock('./session-store', () => ({
  saveSession: (_key: string, items: readonly unknown[]) => new Promise<boolean>((done) => saves.push({ items, land: () => done(!storage.refuses) })),
  savingSession: () => {},
  releaseSavedSession: () => {},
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
  storage.refuses = false;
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

describe('an approved change and its row', () => {
  const large = 'x'.repeat(recordLimit);
  // The tool, what storage does with the row, and what the model, the file and the thread get.
  it.each<[string, 'edit' | 'write', { content?: string; refuses?: boolean }, string | null, string, ThreadItem['kind'][]]>([
    ['an edit whose row is stored is written', 'edit', {}, null, 'b\n', ['user', 'mudanca']],
    ['a write whose row is stored is written', 'write', {}, null, 'b\n', ['user', 'mudanca']],
    ['an edit whose row storage refuses writes nothing', 'edit', { refuses: true }, unrecordedText, 'a\n', ['user', 'error']],
    ['a write whose row storage refuses writes nothing', 'write', { refuses: true }, unrecordedText, 'a\n', ['user', 'error']],
    ['a write too large for any record writes nothing', 'write', { content: large }, tooLargeToRecordText, 'a\n', ['user', 'error']],
  ])('%s', async (_, tool, { content = 'b\n', refuses = false }, reason, file, kinds) => {
    storage.refuses = refuses;
    const project = fakeProject({ 'a.txt': 'a\n' });
    const { result } = renderHook(() => useSession([{ kind: 'user', text: 'muda a.txt' }]));
    const tools = buildCodingTools({ allowList: [], onChange: changeRecorder(result.current.thread, result.current.autosave) });
    const ctx = { cwd: projectRoot, confirm: async () => true, signal: new AbortController().signal };
    const run = tool === 'edit' ? tools[6].run({ path: 'a.txt', old_string: 'a', new_string: 'b' }, ctx) : tools[7].run({ path: 'a.txt', content }, ctx);
    // The row is in a save before anything is written; whether that save landed decides the write.
    if (content !== large) {
      await vi.waitFor(() => expect(saves).toHaveLength(1));
      expect(changeIn(saves[0].items)).toMatchObject({ caminho: 'a.txt', pending: true });
      expect(project.writes).toEqual([]);
      await landNext();
    }
    const ran = await act(() => run);
    expect(ran).toEqual(reason === null ? { output: expect.stringMatching(/^(Editado|Escrito) a.txt\.$/) } : { output: reason, isError: true });
    expect(project.files.get('a.txt')).toBe(file);
    expect(project.writes).toHaveLength(reason === null ? 1 : 0);
    await vi.waitFor(() => expect(result.current.thread.items.map((item) => item.kind)).toEqual(kinds));
    if (reason !== null) expect(result.current.thread.items[1]).toEqual({ kind: 'error', text: (refuses ? unrecordedNote : tooLargeNote)('a.txt') });
  });
});

describe('a change to a large file', () => {
  const numbered = (count: number, change: Record<number, string> = {}) =>
    Array.from({ length: count }, (_, k) => change[k + 1] ?? `linha ${k + 1} ${'·'.repeat(30)}`).join('\n') + '\n';
  const before = numbered(20_000);
  const after = numbered(20_000, { 10_000: 'mudada' });

  it('keeps only its changed part, numbered in the file, and its undo writes the whole file back', async () => {
    const texts = await changeTexts(before, after);
    expect(texts.antes.split('\n')).toHaveLength(8);
    expect(lineDiff(texts.antes, texts.depois, texts.span!.line).blocos[0].inicioAntes).toBe(9_997);
    const project = fakeProject({ 'a.txt': after });
    const row: ChangeItem = { ...change, ...texts };
    const { result } = renderHook(() => useSession([{ kind: 'user', text: 'muda a.txt' }, row]));
    act(() => result.current.undo('mud_1'));
    await vi.waitFor(() => expect(project.files.get('a.txt')).toBe(before));
  });

  // The file when "Desfazer" is pressed: only the text after the change, all of it, is undone.
  it.each([
    ['edited outside the changed part', after.replace('linha 3 ', 'linha três ')],
    ['edited inside it', after.replace('mudada', 'mudada outra vez')],
    ['grown by a line', `${after}mais\n`],
  ])('refuses to undo when the file was %s', async (_, now) => {
    const project = fakeProject({ 'a.txt': now });
    const row: ChangeItem = { ...change, ...(await changeTexts(before, after)) };
    const { result } = renderHook(() => useSession([{ kind: 'user', text: 'muda a.txt' }, row]));
    act(() => result.current.undo('mud_1'));
    await vi.waitFor(() => expect(result.current.thread.items.at(-1)).toEqual({ kind: 'error', text: `Não deu para desfazer a.txt: ${changedMeanwhileText}` }));
    expect(project.writes).toEqual([]);
  });

  it.each([
    ['holds the part before where it was: never written', before, false],
    ['holds the text after: written', after, true],
  ])('a pending row of a large file whose file %s', async (_, file, kept) => {
    fakeProject({ 'a.txt': file });
    const pending: ChangeItem = { ...change, ...(await changeTexts(before, after)), pending: true };
    const { result } = renderHook(() => useSession([{ kind: 'user', text: 'muda a.txt' }, pending]));
    await vi.waitFor(() => expect(result.current.thread.items).not.toContain(pending));
    expect(result.current.thread.items).toHaveLength(kept ? 2 : 1);
  });
});
