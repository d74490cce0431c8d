// The composer's draft. It is sent as the next task, unless another workspace works in the
// folder: then it stays, to be sent once that work ends. Its text lives in the box
// (`useFieldText`), so a key renders nothing unless the box turns blank or not.
import { useEffect, useRef } from 'react';
import { useFitHeightOnRequest } from '../../app/ui/fit-height';
import { useFieldText } from '../../app/ui/use-field-text';
import { isFolderBusy } from './folder-lock';
import type { WorkspaceThread } from './use-thread';

export const busyFolderText = 'Outra sessão está a trabalhar nesta pasta. O teu rascunho fica guardado; envia-o quando terminar.';

const tallest = 200;

// The drafts of sessions whose workspace was unmounted, until it is mounted again.
const leftDrafts = new Map<string, string>();

export interface DraftOptions {
  sessionId: string | null;
  folder: string | null;
  running: boolean;
  thread: WorkspaceThread;
  send(text: string): Promise<void>;
}

export function useWorkspaceDraft({ sessionId, folder, running, thread, send }: DraftOptions) {
  const input = useRef<HTMLTextAreaElement>(null);
  const refit = useFitHeightOnRequest(input, tallest);
  const box = useFieldText(input, refit);
  const { put, current } = box;
  useEffect(() => {
    if (sessionId === null) return;
    const left = leftDrafts.get(sessionId);
    leftDrafts.delete(sessionId);
    if (left !== undefined) put(left);
    return () => {
      if (/\S/.test(current())) leftDrafts.set(sessionId, current());
    };
  }, [sessionId, put, current]);

  const sendDraft = () => {
    const text = box.current().trim();
    if (text === '' || running) return;
    if (folder && isFolderBusy(folder)) {
      thread.add({ kind: 'error', text: busyFolderText });
      return;
    }
    box.put('');
    void send(text);
  };

  // A starter's text, ready to be edited or sent.
  const fillIn = (text: string) => {
    box.put(text);
    input.current?.focus();
  };

  return { blank: box.blank, typed: box.show, input, sendDraft, fillIn };
}
