// Past conversations go to the service once per start, and again after each change of the list.
import { useEffect, useRef } from 'react';
import { uploadHistory } from './history-upload';
import type { SessionEntry } from './views/ProjectSidebar';

export interface HistoryUploadOptions {
  serverUrl: string;
  token: string;
  account: string;
  computerId: string | null;
  onUnauthorized(): void;
  onError(text: string): void;
}

export function useHistoryUpload(sessions: SessionEntry[], options: HistoryUploadOptions): void {
  const { serverUrl, token, account, computerId, onUnauthorized, onError } = options;
  const uploaded = useRef(new Set<string>());
  useEffect(() => {
    if (!computerId || !token) return;
    let stopped = false;
    uploadHistory(sessions, uploaded.current, { baseUrl: serverUrl, token, account, computerId, onUnauthorized }, () => stopped).catch((error: unknown) => {
      if (!stopped) onError(error instanceof Error ? error.message : 'Não foi possível sincronizar o histórico.');
    });
    return () => {
      stopped = true;
    };
  }, [sessions, computerId, token, serverUrl, account, onUnauthorized, onError]);
}
