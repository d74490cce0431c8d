// Stand-in: the profile page, with its final props; an empty page frame.
import { PageFrame } from '../frame/PageFrame';
import type { AppShell } from '../frame/shell';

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
