import { useCallback } from 'react';
import { bearerRequest } from '../bearer-request';
import { saveBytesAs } from '../desktop/save-file';
import { PageFrame } from '../frame/PageFrame';
import type { AppShell } from '../frame/shell';
import { toast } from '../ui/toast';
import type { ActivityRecord } from './profile/activity';
import { ProfileActivity } from './profile/ProfileActivity';

export interface ProfilePageProps {
  serverUrl: string;
  token: string;
  shell: AppShell;
  onUnauthorized(): void;
  onEdit(): void;
}

// The record exactly as the service sent it, pretty-printed, where the user chooses.
export async function exportActivity(record: ActivityRecord): Promise<void> {
  try {
    const bytes = new TextEncoder().encode(JSON.stringify(record, null, 2));
    await saveBytesAs('vebochat-atividade.json', bytes, {
      title: 'Exportar atividade',
      folder: 'documents',
      filters: [{ name: 'JSON', extensions: ['json'] }],
    });
  } catch {
    toast.error('Não foi possível exportar a atividade.');
  }
}

export function ProfilePage({ serverUrl, token, shell, onUnauthorized, onEdit }: ProfilePageProps) {
  const load = useCallback(async (): Promise<ActivityRecord> => {
    const timeZone = Intl.DateTimeFormat().resolvedOptions().timeZone;
    const url = `${serverUrl}/api/profile/activity?timeZone=${encodeURIComponent(timeZone)}`;
    const response = await bearerRequest(url, { token, onUnauthorized }, { cache: 'no-store' });
    if (!response.ok) throw new Error('Não foi possível carregar.');
    return (await response.json()) as ActivityRecord;
  }, [serverUrl, token, onUnauthorized]);
  return (
    <PageFrame shell={shell} title="Perfil">
      <ProfileActivity load={load} onBack={() => shell.onNavigate('/chat')} onEdit={onEdit} onExport={(record) => void exportActivity(record)} />
    </PageFrame>
  );
}
