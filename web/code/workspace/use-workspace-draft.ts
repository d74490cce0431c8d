// The composer's draft. It is sent as the next task, unless another workspace works in the
// folder: then it stays, to be sent once that work ends.
import { useRef, useState } from 'react';
import { isFolderBusy } from './folder-lock';
import type { WorkspaceThread } from './use-thread';

export const busyFolderText = 'Outra sessão está a trabalhar nesta pasta. O teu rascunho fica guardado; envia-o quando terminar.';

export interface DraftOptions {
  folder: string | null;
  running: boolean;
  thread: WorkspaceThread;
  send(text: string): Promise<void>;
}

export function useWorkspaceDraft({ folder, running, thread, send }: DraftOptions) {
  const [draft, setDraft] = useState('');
  const input = useRef<HTMLTextAreaElement>(null);

  const sendDraft = () => {
    const text = draft.trim();
    if (text === '' || running) return;
    if (folder && isFolderBusy(folder)) {
      thread.add({ kind: 'error', text: busyFolderText });
      return;
    }
    setDraft('');
    void send(text);
  };

  // A starter's text, ready to be edited or sent.
  const fillIn = (text: string) => {
    setDraft(text);
    input.current?.focus();
  };

  return { draft, setDraft, input, sendDraft, fillIn };
}
