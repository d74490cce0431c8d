import { useRef, useState } from 'react';
import type { Attachment } from '../../app/api-types';
import { messageOf } from '../../app/ui/text';
import { writeDraft } from './drafts';
import type { useAttachmentUploads } from './use-attachment-uploads';

export interface ComposerSendOptions {
  // The text in the box at the moment of sending, and whether it holds only blanks.
  text(): string;
  blank: boolean;
  setText(text: string): void;
  files: Pick<ReturnType<typeof useAttachmentUploads>, 'attachments' | 'uploading' | 'clearSent'>;
  onSend(text: string, attachments: Attachment[]): void | Promise<unknown>;
  draftKey?: string;
  imageMode: boolean;
  setError(error: string | null): void;
  takeFocus(): void;
}

// Sending the composer's text and attachments, one send at a time. The draft is cleared as the
// send starts and written back if it fails; a send that answers a promise keeps the box
// disabled until it settles.
export function useComposerSend({ text, blank, setText, files, onSend, draftKey, imageMode, setError, takeFocus }: ComposerSendOptions) {
  const [sending, setSending] = useState(false);
  const sendingRef = useRef(false);
  const { attachments, uploading } = files;
  const nothingToSend = blank && attachments.length === 0;

  const send = async () => {
    if (sendingRef.current) return;
    if (nothingToSend || uploading) return;
    if (imageMode && attachments.length > 0) {
      setError('Para criar uma imagem, retira os anexos e descreve o que queres ver.');
      return;
    }
    const sent = attachments;
    const trimmed = text().trim();
    if (draftKey) writeDraft(draftKey, '');
    sendingRef.current = true;
    try {
      const outcome = onSend(trimmed, sent);
      if (outcome && typeof (outcome as Promise<unknown>).then === 'function') {
        setSending(true);
        await outcome;
      }
    } catch (failure) {
      if (draftKey) writeDraft(draftKey, trimmed);
      setError(messageOf(failure, 'Não foi possível enviar.'));
      sendingRef.current = false;
      setSending(false);
      return;
    }
    sendingRef.current = false;
    setSending(false);
    files.clearSent(sent);
    setText('');
    setError(null);
    // The text area was disabled while the send was in flight; focus once it is enabled again.
    requestAnimationFrame(takeFocus);
  };

  return { send, sending, nothingToSend };
}
