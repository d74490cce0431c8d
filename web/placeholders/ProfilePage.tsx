// Placeholder of the profile page: the final props, and for now an empty page frame.
// The profile page replaces this module.
import { PageFrame } from '../app/root/PageFrame';
import type { AppShell } from '../app/root/shell';

export interface ProfilePageProps {
  serverUrl: string;
  token: string;
  shell: AppShell;
  onUnauthorized(): void;
  onEdit(): void;
}

export function ProfilePage({ shell }: ProfilePageProps) {
  return (
    <PageFrame shell={shell} title="Perfil">
      <p className="text-muted-foreground">O perfil ainda não está disponível nesta versão.</p>
    </PageFrame>
  );
}
