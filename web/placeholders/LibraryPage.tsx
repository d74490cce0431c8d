// Placeholder of the library page: the final props, and for now an empty page frame.
// The library page replaces this module.
import { PageFrame } from '../app/root/PageFrame';
import type { AppShell } from '../app/root/shell';

export interface LibraryPageProps {
  serverUrl: string;
  token: string;
  onUnauthorized(): void;
  onOpenConversation(id: string): void;
  shell: AppShell;
}

export function LibraryPage({ shell }: LibraryPageProps) {
  return (
    <PageFrame shell={shell} title="Biblioteca">
      <p className="text-muted-foreground">A biblioteca ainda não está disponível nesta versão.</p>
    </PageFrame>
  );
}
