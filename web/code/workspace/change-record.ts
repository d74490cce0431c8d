// An approved edit's change row is recorded before its file is written: the row, with what its
// undo needs (the path and the text before), is stored as pending, the tool writes, and the row is
// then marked done, or taken out when the tool wrote nothing. An app that ends in between leaves
// the row pending in the session's record, and the next load settles it from the file.
import type { ApprovalRequest } from '../../agent/types';
import { codeNative } from '../native';
import { confinePath, errorText } from '../tools/paths';
import type { ChangeRecorder } from '../tools/index';
import { isMissingFile } from '../tools/results';
import { nextChangeId, type ChangeItem, type ThreadItem } from './thread-items';
import type { Autosave } from './use-autosave';
import type { WorkspaceThread } from './use-thread';

// The row of a change whose file was written.
export function settledChange(row: ChangeItem): ChangeItem {
  const settled = { ...row };
  delete settled.pending;
  return settled;
}

export function changeRecorder(thread: WorkspaceThread, autosave: Autosave): ChangeRecorder {
  return async (request: ApprovalRequest) => {
    const patch = request.patch;
    if (!patch || patch.antes === patch.depois) return () => {};
    let row: ChangeItem | null = null;
    await autosave.storeFirst((items) => {
      row = { kind: 'mudanca', id: nextChangeId(items), ...patch, revertida: false, pending: true };
      return [...items, row];
    });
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
    return (await codeNative.readFile(folder, confinePath(folder, row.caminho))) !== row.antes;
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
