// Stand-in: the code workspace host, with its final props; it shows the page frame while "/code" is shown.
import { PageFrame } from '../../app/frame/PageFrame';
import type { AppShell, AppUser } from '../../app/frame/shell';

export interface CodeWorkspaceHostProps {
  visible: boolean;
  serverUrl: string;
  token: string;
  user: AppUser;
  shell: AppShell;
  onUnauthorized(): void;
}

export function CodeWorkspaceHost({ visible, shell }: CodeWorkspaceHostProps) {
  // Hidden, it must leave the chrome's slots to the page in front.
  if (!visible) return null;
  return (
    <PageFrame shell={shell} title="Code">
      <p className="text-muted-foreground">O Vebo Code ainda não está disponível nesta versão.</p>
    </PageFrame>
  );
}
