// The undo of a change row: the file goes back to what it was before the change, the model is
// told at its next turn, and the row reads "Desfeita" once the session's record holds it. Rows
// that the record left pending are settled from their files first.
import { useCallback, useEffect, useRef } from 'react';
import { confinePath, errorText } from '../tools/paths';
import { codeNative } from '../native';
import { changedMeanwhileText, revertChange } from '../tools/projects';
import { settledChange, settleInterruptedChanges } from './change-record';
import { wholeTexts } from './change-span';
import type { ChangeItem } from './thread-items';
import type { Autosave } from './use-autosave';
import { addAppNote, type WorkspaceThread } from './use-thread';

export interface ChangeUndoOptions {
  folder: string | null;
  running: boolean;
  thread: WorkspaceThread;
  autosave: Autosave;
}

// Stable, so that the thread's rows do not render again with every change of the screen.
export function useChangeUndo(options: ChangeUndoOptions): (id: string) => void {
  // Changes whose undo is under way: a second press meanwhile does nothing.
  const undoing = useRef(new Set<string>());

  const undo = async (id: string) => {
    const { folder, running, thread, autosave } = options;
    if (running || undoing.current.has(id)) return;
    const change = thread.itemsRef.current.find((item): item is ChangeItem => item.kind === 'mudanca' && item.id === id);
    if (!change || change.revertida || !folder) return;
    undoing.current.add(id);
    try {
      const path = confinePath(folder, change.caminho);
      if (change.span) {
        // A large file's change holds only its changed part: the whole text before is made from
        // the file, read once, and only while it still holds the whole text after.
        const texts = await wholeTexts(change, await codeNative.readFile(folder, path));
        if (texts === null) throw new Error(changedMeanwhileText);
        await codeNative.writeFile(folder, path, texts.before);
      } else {
        await revertChange(folder, path, change.antes, change.depois);
      }
      addAppNote(thread.messages.current, `a pessoa desfez a tua alteração a ${change.caminho} (o ficheiro voltou ao que estava antes dela).`);
      // Undone, it was written, even when its row was still pending.
      const undone: ChangeItem = { ...settledChange(change), revertida: true };
      // Stored before the row shows it: once it reads "Desfeita", the session read back after a
      // restart has it undone too, and offers no second undo.
      await autosave.storeFirst((items) => items.map((item) => (item === change ? undone : item)));
    } catch (error) {
      thread.add({ kind: 'error', text: `Não deu para desfazer ${change.caminho}: ${errorText(error)}` });
    } finally {
      undoing.current.delete(id);
    }
  };

  const undoRef = useRef(undo);
  undoRef.current = undo;
  // Once, for the rows the session was loaded with; the folder is the session's own.
  const loaded = useRef(options);
  useEffect(() => {
    const { folder, thread } = loaded.current;
    if (folder) void settleInterruptedChanges(folder, thread);
  }, []);
  return useCallback((id: string) => void undoRef.current(id), []);
}
