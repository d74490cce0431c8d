// The editor of a group's shared memory: the context every conversation of the group inherits.
import { Check } from 'lucide-react';
import { useState } from 'react';
import type { ConversationGroup } from '../../app/api-types';
import { ModalSheet } from '../../app/ui/ModalSheet';

export const maxMemoryLength = 4000;

export interface GroupMemoryDialogProps {
  group: ConversationGroup;
  onClose(): void;
  onSave(text: string): void;
}

export function GroupMemoryDialog({ group, onClose, onSave }: GroupMemoryDialogProps) {
  const [text, setText] = useState(group.memory ?? '');
  return (
    <ModalSheet open label="Memória partilhada" title={`Memória de «${group.name}»`} className="vb-group-memoria" onClose={onClose}>
      <p className="vb-modal-sub">Este contexto entra em todas as conversas do grupo — factos, preferências, o projeto.</p>
      <textarea
        className="vb-group-memoria-texto"
        rows={8}
        maxLength={maxMemoryLength}
        autoFocus
        aria-label="Memória partilhada"
        placeholder="Ex.: Estamos a construir uma app de receitas em React Native. O público são famílias…"
        value={text}
        onChange={(event) => setText(event.target.value)}
      />
      <div className="vb-modal-actions">
        <button type="button" className="vb-modal-btn vb-modal-btn-primary" onClick={() => onSave(text)}>
          <Check size={14} aria-hidden />
          Guardar
        </button>
      </div>
    </ModalSheet>
  );
}
