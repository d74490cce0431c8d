// Placeholder of the code workspace host: the final props, and for now the page frame while
// "/code" is shown. The code workspace replaces this module.
import { PageFrame } from '../app/root/PageFrame';
import type { AppShell, AppUser } from '../app/root/shell';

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
