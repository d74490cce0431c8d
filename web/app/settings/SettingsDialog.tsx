// Stand-in: the settings dialog, with its final props; a plain dialog naming the section.
import { X } from 'lucide-react';
import { useEffect } from 'react';
import { settingsSections } from '../account/settings-model';
import type { AppUser } from '../frame/shell';
import type { UpdateManager } from '../update/update-manager';

export interface SettingsDialogProps {
  open: boolean;
  section?: string;
  onClose(): void;
  serverUrl: string;
  token: string;
  user: Pick<AppUser, 'name' | 'email'>;
  hasPassword: boolean;
  emailVerified: boolean;
  onUnauthorized(): void;
  onOpenWeb(path: string): void;
  onOpenConversation(id: string): void;
  atualizacoes?: UpdateManager;
}

export function SettingsDialog({ open, section = 'general', onClose }: SettingsDialogProps) {
  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [open, onClose]);

  if (!open) return null;
  const label = settingsSections.find((s) => s.id === section)?.rotulo ?? 'Definições';
  return (
    <div className="vb-modal-backdrop" onClick={onClose}>
      <div className="vb-modal" role="dialog" aria-modal="true" aria-label="Definições" data-secao={section} onClick={(e) => e.stopPropagation()}>
        <div className="vb-modal-head">
          <h2 className="vb-modal-title">{label}</h2>
          <button type="button" className="vb-modal-close" aria-label="Fechar" onClick={onClose}>
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <div className="vb-modal-body">
          <p>As definições ainda não estão disponíveis nesta versão.</p>
        </div>
      </div>
    </div>
  );
}
