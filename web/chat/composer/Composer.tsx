import { useRef, useState, type ClipboardEvent, type KeyboardEvent, type ReactNode, type RefObject } from 'react';
import type { Attachment } from '../../app/api-types';
import { isSendKey, useDisplayPreferences } from '../../app/account/display-preferences';
import type { HandedBack } from '../chat-store';
import { AiNotice } from './AiNotice';
import { AttachmentList } from './AttachmentList';
import { useComposerDictation } from './dictation';
import { ModeToggles } from './ModeToggles';
import { PlusMenu } from './PlusMenu';
import { DictationStatus, SendControls } from './SendControls';
import { slashMatches } from './slash-commands';
import { SlashMenu } from './SlashMenu';
import { useAttachmentUploads } from './use-attachment-uploads';
import { useComposerField } from './use-composer-field';
import { useComposerSend } from './use-composer-send';
import { useDraft } from './use-draft';
import { useFileDrop } from './use-file-drop';
import { useTextFromOutside } from './use-text-from-outside';

export interface ComposerProps {
  onSend(text: string, attachments: Attachment[]): void | Promise<unknown>;
  onStop(): void;
  streaming: boolean;
  stopping?: boolean;
  conversationId?: string;
  supportsVision: boolean;
  placeholder?: string;
  modelPicker?: ReactNode;
  inputRef?: RefObject<HTMLTextAreaElement | null>;
  draftKey?: string;
  imageMode?: boolean;
  onImageModeChange?(on: boolean): void;
  webMode?: boolean;
  onWebModeChange?(on: boolean): void;
  plusMenu?: ReactNode;
  preencher?: { texto: string; n: number } | null;
  devolvida?: HandedBack | null;
  onDevolvida?(): void;
}

const handedBackNotice = 'A mensagem não foi enviada — voltou para aqui para a reenviares.';

// The message box at the foot of the chat screen: the text with its draft, the attachments, the
// slash templates, the "+" menu, the mode switches and the send and stop controls.
export function Composer({
  onSend,
  onStop,
  streaming,
  stopping = false,
  conversationId,
  supportsVision,
  placeholder = 'Escreve uma mensagem…',
  modelPicker,
  inputRef,
  draftKey,
  imageMode = false,
  onImageModeChange,
  webMode = false,
  onWebModeChange,
  plusMenu,
  preencher = null,
  devolvida = null,
  onDevolvida,
}: ComposerProps) {
  const { sendShortcut } = useDisplayPreferences();
  const { field, setField, refit, takeFocus, placeCaretSoon } = useComposerField(inputRef);
  const draft = useDraft(draftKey, field, refit);
  const setText = draft.set;
  const [error, setError] = useState<string | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const files = useAttachmentUploads({ conversationId, supportsVision, onError: setError });
  const drop = useFileDrop((dropped) => void files.addFiles(dropped));
  const dictation = useComposerDictation((heard) => setText((was) => (was ? `${was} ${heard}` : heard)));
  // Replaces the text and places the caret on the next frame; answers the frame's handle.
  const fillIn = (template: string) => {
    setText(template);
    return placeCaretSoon(template);
  };

  useTextFromOutside({
    preencher,
    devolvida,
    fillIn,
    setText,
    onHandedBack: (attachments) => {
      files.takeBack(attachments);
      setError(handedBackNotice);
      onDevolvida?.();
    },
  });

  const { attachments, uploading } = files;
  const { send, sending, nothingToSend } = useComposerSend({
    text: draft.current,
    blank: draft.blank,
    setText,
    files,
    onSend,
    draftKey,
    imageMode,
    setError,
    takeFocus,
  });

  const matches = slashMatches(draft.slash);

  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (matches.length > 0 && (event.key === 'Tab' || event.key === 'Enter') && !event.nativeEvent.isComposing) {
      event.preventDefault();
      fillIn(matches[0].template);
      return;
    }
    if (isSendKey(event, sendShortcut)) {
      event.preventDefault();
      void send();
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    const pasted = [...(event.clipboardData?.files ?? [])];
    if (pasted.length === 0) return;
    event.preventDefault();
    void files.addFiles(pasted);
  };

  // A dictation failure is news until the user does anything else in the box, the microphone
  // included (a new try shows its own outcome).
  const dismissDictationError = dictation.error ? dictation.dismissError : undefined;

  return (
    <div className="vb-composer-outer" onPointerDownCapture={dismissDictationError} onKeyDownCapture={dismissDictationError}>
      {(error ?? dictation.error) && <div className="vb-composer-error">{error ?? dictation.error}</div>}
      <SlashMenu matches={matches} onApply={fillIn} />
      <div className={drop.dragOver ? 'vb-composer vb-composer-dragover' : 'vb-composer'} {...drop.handlers}>
        <input
          ref={fileInput}
          type="file"
          multiple
          hidden
          onChange={(event) => {
            const chosen = [...(event.target.files ?? [])];
            event.target.value = '';
            if (chosen.length > 0) void files.addFiles(chosen);
          }}
        />
        <AttachmentList attachments={attachments} uploads={files.uploads} previews={files.previews} onRemove={files.remove} />
        <textarea
          ref={setField}
          className="vb-composer-input"
          rows={1}
          placeholder={imageMode ? 'Descreve a imagem que queres criar…' : placeholder}
          aria-label={imageMode ? 'Descreve a imagem' : placeholder}
          disabled={sending}
          onChange={(event) => draft.typed(event.target.value)}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
        />
        <DictationStatus dictation={dictation} />
        <div className="vb-composer-controls">
          <div className="vb-composer-tools">
            <PlusMenu items={plusMenu} uploading={uploading} onAttach={() => fileInput.current?.click()} />
            {modelPicker}
            <ModeToggles
              imageMode={imageMode}
              onImageModeChange={onImageModeChange}
              webMode={webMode}
              onWebModeChange={onWebModeChange}
            />
          </div>
          <SendControls
            dictation={dictation}
            streaming={streaming}
            stopping={stopping}
            showStop={streaming && nothingToSend}
            sendBlocked={sending || uploading || nothingToSend}
            uploading={uploading}
            onStop={onStop}
            onSend={() => void send()}
          />
        </div>
      </div>
      <AiNotice />
    </div>
  );
}
