import { useState, type RefObject } from 'react';
import type { Attachment, ModelRecord } from '../../app/api-types';
import { autoModelId } from '../../app/model-ids';
import { useChatStore } from '../chat-store';
import { Composer } from '../composer/Composer';
import { adoptUnownedDrafts, draftKeyOf } from '../composer/drafts';
import { ModelPicker } from '../pickers/ModelPicker';
import { ApprovalModePicker, type ChatMode, type ChatWork } from '../work-seam';
import { chatOptions, composerPlaceholder } from './chat-options';
import type { ChatActions } from '../use-chat';
import { switchesOf, type ChatModes } from './use-chat-modes';
import type { ModelSelection } from './use-model-selection';

export interface ScreenComposerProps {
  mode: ChatMode;
  modes: ChatModes;
  work: ChatWork;
  models: ModelRecord[];
  selection: ModelSelection;
  onModelChosen(spec: string): void;
  chat: ChatActions;
  busy: boolean;
  conversationId: string | null;
  // Whose drafts the composer keeps.
  account: string;
  // The account may send images whatever the model.
  visionEnabled: boolean;
  fill: { texto: string; n: number } | null;
  inputRef: RefObject<HTMLTextAreaElement | null>;
}

// The composer as the chat screen sets it up: its model picker, the switches the mode offers,
// the draft of the open conversation and the message handed back after a failed send.
export function ScreenComposer(props: ScreenComposerProps) {
  const { mode, modes, work, models, selection, chat, busy, conversationId, visionEnabled } = props;
  // Before the composer reads its draft: drafts kept before they were per account become this one's.
  useState(() => adoptUnownedDrafts(props.account));
  const stopping = useChatStore((s) => s.stopping);
  const devolvida = useChatStore((s) => s.devolvida);
  const limparDevolvida = useChatStore((s) => s.limparDevolvida);
  const { choice, setChoice, levels, reasoning, imageModelAvailable } = selection;
  const chosenModel = models.find((model) => model.spec === choice.model);
  const supportsVision =
    (mode === 'work' && work.flags.anexos) || visionEnabled || (choice.model !== autoModelId && chosenModel?.vision === true);

  const send = (text: string, attachments: Attachment[]) => {
    if (mode === 'work') return work.sendWorkRequest(text, attachments);
    void chat.send(text, chatOptions(choice.model, reasoning, switchesOf(modes, imageModelAvailable), attachments));
  };

  return (
    <Composer
      onSend={send}
      onStop={() => void chat.stop()}
      streaming={busy}
      stopping={stopping}
      conversationId={conversationId ?? undefined}
      supportsVision={supportsVision}
      placeholder={composerPlaceholder(mode, {
        session: work.session,
        semSite: work.flags.semSite,
        connectedCount: work.connectedCount,
      })}
      inputRef={props.inputRef}
      draftKey={draftKeyOf(props.account, conversationId)}
      imageMode={modes.imageMode && imageModelAvailable}
      onImageModeChange={mode !== 'work' && imageModelAvailable ? modes.setImageMode : undefined}
      webMode={modes.webMode}
      onWebModeChange={mode === 'chat' ? modes.setWebMode : undefined}
      plusMenu={mode === 'work' && work.connectedCount > 0 ? work.plusMenu : undefined}
      preencher={props.fill}
      devolvida={devolvida}
      onDevolvida={limparDevolvida}
      modelPicker={
        <>
          <ModelPicker
            models={models}
            value={choice.model}
            autoOption
            onChange={(spec) => {
              setChoice({ model: spec, reasoning: 'off' });
              props.onModelChosen(spec);
            }}
            raciocinio={
              mode === 'work'
                ? undefined
                : { modes: levels, value: reasoning, onChange: (level) => setChoice({ reasoning: level as typeof choice.reasoning }) }
            }
          />
          {mode === 'work' && work.flags.sessions && (
            <ApprovalModePicker aprovacao={work.session?.modo ?? work.flags.approvalMode} onAprovacao={work.changeApprovalMode} />
          )}
        </>
      }
    />
  );
}
