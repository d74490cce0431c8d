import { Folder, Ghost } from 'lucide-react';
import { useState, type ReactNode } from 'react';
import { RenameInput } from '../sidebar/RenameInput';
import { TypedTitle } from '../sidebar/TypedTitle';

export interface ChatHeaderProps {
  headerRef(element: HTMLElement | null): void;
  conversa: boolean;
  title: string | null;
  animarTitulo: boolean;
  groupName: string | null;
  temporary: boolean;
  onRename(title: string): void;
  centre?: ReactNode;
  // Before any conversation exists in "chat": the temporary switch.
  onTemporaryChange?(on: boolean): void;
  options?: ReactNode;
}

export function ChatHeader({
  headerRef,
  conversa,
  title,
  animarTitulo,
  groupName,
  temporary,
  onRename,
  centre,
  onTemporaryChange,
  options,
}: ChatHeaderProps) {
  const [editing, setEditing] = useState(false);
  return (
    <header ref={headerRef} className={conversa ? 'vb-header is-conversa' : 'vb-header'}>
      <div className="vb-header-left">
        {title !== null &&
          (editing ? (
            <RenameInput
              initial={title}
              label="Novo título"
              onDone={(text) => {
                setEditing(false);
                const next = text?.trim();
                if (next && next !== title) onRename(next);
              }}
            />
          ) : (
            <button type="button" className="vb-header-title" title="Clicar para renomear" onClick={() => setEditing(true)}>
              <TypedTitle texto={title} animar={animarTitulo} />
            </button>
          ))}
        {groupName && (
          <span className="vb-header-chip" title="Esta conversa herda a memória do grupo">
            <Folder size={13} aria-hidden />
            {groupName}
          </span>
        )}
        {temporary && (
          <span className="vb-header-chip vb-temp" title="Fora do histórico; apagada em 24h">
            <Ghost size={13} aria-hidden />
            Temporária
          </span>
        )}
      </div>
      <div className="vb-header-centre">{centre}</div>
      <div className="vb-header-right">
        {onTemporaryChange && (
          <button
            type="button"
            className={temporary ? 'vb-header-btn vb-temp-toggle is-active' : 'vb-header-btn vb-temp-toggle'}
            aria-label="Conversa temporária"
            aria-pressed={temporary}
            title={
              temporary
                ? 'Conversa temporária ligada: fora do histórico, apagada em 24h'
                : 'Conversa temporária: fora do histórico, apagada em 24h'
            }
            onClick={() => onTemporaryChange(!temporary)}
          >
            <Ghost size={16} aria-hidden />
          </button>
        )}
        {options}
      </div>
    </header>
  );
}
