// The full-screen viewer in which the task's live browser or its replay opens, on the modal sheet:
// Escape closes it unless something inside already used the key (the live view keeps Shift+Escape
// for itself), Tab stays among its visible controls, and a press beside it leaves it open.
import { Earth, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { ModalSheet } from '../../../app/ui/ModalSheet';
import { shortUrl } from './urls';

export interface TaskViewerDialogProps {
  titulo: string;
  url?: string;
  onClose(): void;
  children?: ReactNode;
}

export function TaskViewerDialog({ titulo, url, onClose, children }: TaskViewerDialogProps) {
  return (
    <ModalSheet
      open
      onClose={onClose}
      label={titulo}
      head={false}
      veilCloses={false}
      className="vb-visor"
      veilClassName="vb-visor-veu"
    >
      <div className="vb-visor-cabeca">
        <Earth size={16} aria-hidden />
        <h2 className="vb-visor-titulo">{titulo}</h2>
        {url && <span className="vb-visor-url">{shortUrl(url, 60)}</span>}
        <button type="button" className="vb-work-botao" onClick={onClose}>
          <X size={14} aria-hidden /> Fechar
        </button>
      </div>
      <div className="vb-visor-corpo">{children}</div>
    </ModalSheet>
  );
}
