// An approved edit's change row is recorded before its file is written: the row, with what its
// undo needs (the path and the text before), is stored as pending, the tool writes, and the row is
// then marked done, or taken out when the tool wrote nothing. A row that cannot be stored stops
// the write: the tool writes nothing and tells the model why, and the thread says the file was
// left as it was. An app that ends in between leaves the row pending in the session's record, and
// the next load settles it from the file.
import type { ApprovalRequest } from '../../agent/types';
import { codeNative } from '../native';
import { confinePath, errorText } from '../tools/paths';
import type { ChangeRecorder } from '../tools/index';
import { isMissingFile } from '../tools/results';
import { changeTexts, holdsTextBefore } from './change-span';
import { conversationRecordLength, jsonText, recordLimit } from './saved-session';
import { nextChangeId, type ChangeItem, type ThreadItem } from './thread-items';
import type { Autosave } from './use-autosave';
import type { WorkspaceThread } from './use-thread';

export const unrecordedText =
  'Não escrevi nada: não foi possível guardar neste computador o registo desta alteração, sem o qual a pessoa não a poderia desfazer (o armazenamento está cheio). Diz-lhe que liberte espaço no disco antes de tentares de novo.';
export const tooLargeToRecordText =
  'Não escrevi nada: esta alteração é grande demais para guardar o registo que a desfaz. Divide-a em alterações mais pequenas.';
export const unrecordedNote = (path: string) =>
  `${path} não foi alterado: não foi possível guardar neste computador o registo desta alteração, sem o qual não a poderias desfazer. Liberta espaço no disco e tenta de novo.`;
export const tooLargeNote = (path: string) => `${path} não foi alterado: a alteração é grande demais para guardar o registo que a desfaz.`;

// The row of a change whose file was written.
export function settledChange(row: ChangeItem): ChangeItem {
  const settled = { ...row };
  delete settled.pending;
  return settled;
}

// Resolves once the row is stored; rejects, with what the model reads, when it cannot be.
export function changeRecorder(thread: WorkspaceThread, autosave: Autosave): ChangeRecorder {
  return async (request: ApprovalRequest) => {
    const patch = request.patch;
    if (!patch || patch.antes === patch.depois) return () => {};
    const texts = await changeTexts(patch.antes, patch.depois);
    const refuse = (note: string, reason: string): never => {
      thread.add({ kind: 'error', text: note });
      throw new Error(reason);
    };
    const made: ChangeItem = { kind: 'mudanca', id: '', caminho: patch.caminho, ...texts, revertida: false, pending: true };
    if (jsonText(made).length + conversationRecordLength(thread.messages.current, 0) > recordLimit) refuse(tooLargeNote(patch.caminho), tooLargeToRecordText);
    let row: ChangeItem | null = null;
    const stored = await autosave.storeFirst((items) => {
      row = { ...made, id: nextChangeId(items) };
      return [...items, row];
    }, 1);
    if (!stored) {
      thread.stage((items) => items.filter((item) => item !== row));
      refuse(unrecordedNote(patch.caminho), unrecordedText);
    }
    return (written) =>
      thread.update((items) => (written ? items.map((item) => (item === row ? settledChange(row) : item)) : items.filter((item) => item !== row)));
  };
}

// Whether the file of a pending row was written: only a file that still holds the text before
// (none, for a file the change was to create) shows that the write never happened, and its row
// goes, as nothing is there to undo. Any other content keeps the row as a change: holding the
// text after, the write happened and "Desfazer" undoes it; holding something else (or unreadable),
// its undo refuses to write, as for any change whose file was edited since, so a row kept when
// the write did not happen can never overwrite the file.
async function wasWritten(folder: string, row: ChangeItem): Promise<boolean> {
  try {
    return !holdsTextBefore(row, await codeNative.readFile(folder, confinePath(folder, row.caminho)));
  } catch (error) {
    return !(isMissingFile(errorText(error)) && row.antes === '');
  }
}

// Settles the rows that a session's record left pending.
export async function settleInterruptedChanges(folder: string, thread: WorkspaceThread): Promise<void> {
  const pending = thread.itemsRef.current.filter((item): item is ChangeItem => item.kind === 'mudanca' && item.pending === true);
  if (pending.length === 0) return;
  const written = new Map(await Promise.all(pending.map(async (row) => [row, await wasWritten(folder, row)] as const)));
  thread.update((items) =>
    items.flatMap((item): ThreadItem[] => {
      if (item.kind !== 'mudanca' || !written.has(item)) return [item];
      return written.get(item) ? [settledChange(item)] : [];
    }),
  );
}
