// Stand-in: the library page, with its final props; an empty page frame.
import { PageFrame } from '../frame/PageFrame';
import type { AppShell } from '../frame/shell';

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
