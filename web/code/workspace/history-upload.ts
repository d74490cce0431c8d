// Sends the past conversations of this computer's sessions to the service as archived sessions,
// so that the phone's history shows them.
import { jsonServiceRequest } from '../service-json';
import { sessionKey } from './saved-session';
import { loadSavedSession } from './session-store';
import type { SessionEntry } from './views/ProjectSidebar';

export const historyRefusedText = 'Não foi possível sincronizar todo o histórico. As sessões continuam guardadas neste computador.';

export interface HistoryUploadOptions {
  baseUrl: string;
  token: string;
  account: string;
  computerId: string;
  onUnauthorized?: () => void;
  fetchFn?: typeof fetch;
}

export async function sessionHistory(account: string, sessionId: string): Promise<{ role: string; text: string }[]> {
  const record = await loadSavedSession(sessionKey(account, sessionId));
  return (record?.messages ?? [])
    .filter((message) => (message.role === 'user' || message.role === 'assistant') && typeof message.content === 'string')
    .map((message) => ({ role: message.role, text: message.content.slice(0, 20_000) }));
}

// Uploads every entry not yet in `uploaded`, in list order; the first failure stops the pass.
export async function uploadHistory(entries: readonly SessionEntry[], uploaded: Set<string>, options: HistoryUploadOptions, stopped: () => boolean): Promise<void> {
  const request = jsonServiceRequest(options);
  for (const entry of entries) {
    if (stopped()) return;
    if (uploaded.has(entry.id)) continue;
    const body = {
      computerId: options.computerId,
      clientSessionId: entry.id,
      cwd: entry.cwd,
      title: entry.title,
      model: 'Vebo Ruvel 1',
      archived: true,
      history: await sessionHistory(options.account, entry.id),
    };
    const response = await request('POST', '/api/code/sessions', body);
    if (!response.ok) throw new Error(historyRefusedText);
    uploaded.add(entry.id);
  }
}
