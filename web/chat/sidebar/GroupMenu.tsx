import { Brain, SquarePen, Trash2 } from 'lucide-react';
import { useRef, type CSSProperties } from 'react';
import type { ConversationGroup } from '../../app/api-types';
import { CtxItem, useRowMenu } from './ConversationMenu';

export interface GroupMenuProps {
  group: ConversationGroup;
  position: CSSProperties;
  deleteArmed: boolean;
  close(): void;
  armDelete(): void;
  onRename(): void;
  onEditMemory?(group: ConversationGroup): void;
  onDelete?(id: string): void;
}

// A group's menu: rename, its shared memory, and delete on the second press.
export function GroupMenu({
  group,
  position,
  deleteArmed,
  close,
  armDelete,
  onRename,
  onEditMemory,
  onDelete,
}: GroupMenuProps) {
  const groupMenuRef = useRef<HTMLDivElement>(null);
  useRowMenu(true, close, groupMenuRef, false);
  return (
    <div ref={groupMenuRef} className="vb-ctx-menu" role="menu" style={{ position: 'fixed', ...position }}>
      <CtxItem
        icon={<SquarePen size={15} aria-hidden />}
        label="Renomear"
        onSelect={() => {
          close();
          onRename();
        }}
      />
      {onEditMemory && (
        <CtxItem
          icon={<Brain size={15} aria-hidden />}
          label="Memória partilhada"
          onSelect={() => {
            close();
            onEditMemory(group);
          }}
        />
      )}
      <div className="vb-ctx-sep" role="separator" />
      <CtxItem
        danger
        icon={<Trash2 size={15} aria-hidden />}
        label={deleteArmed ? 'Apagar mesmo?' : 'Apagar grupo'}
        onSelect={() => {
          if (!deleteArmed) {
            armDelete();
            return;
          }
          close();
          onDelete?.(group.id);
        }}
      />
    </div>
  );
}
