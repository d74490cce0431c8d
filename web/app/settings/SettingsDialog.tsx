// Stand-in: the settings dialog, with its final props; a plain dialog naming the section.
import { settingsSections } from '../account/settings-model';
import type { AppUser } from '../frame/shell';
import { ModalSheet } from '../ui/ModalSheet';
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
  const title = settingsSections.find((s) => s.id === section)?.rotulo ?? 'Definições';
  return (
    <ModalSheet open={open} title={title} label="Definições" onClose={onClose}>
      <p>As definições ainda não estão disponíveis nesta versão.</p>
    </ModalSheet>
  );
}
