import { useCallback, useState, useSyncExternalStore } from 'react';
import { createDraftTexts, type DraftTexts } from './draft-texts';
import type { AccountSettingsRecord, LinkedProvider, ServiceModel, SettingsMessage, UsageSummary } from './account-records';
import { useLoad } from '../ui/use-load';
import { jsonInit, type AuthedFetch } from './authed-fetch';

const saveFailedText = 'Não foi possível guardar. As tuas alterações continuam aqui.';

async function okJson<T>(response: Response, onUnauthorized: () => void): Promise<T> {
  if (response.status === 401) onUnauthorized();
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return (await response.json()) as T;
}

// The account's data of the settings dialog: read once the dialog is first opened (and again on
// "Tentar novamente"), with the two texts being edited and their saving. Replies of an older
// read, or after unmounting, are dropped.
export function useAccountData({
  authed,
  wanted,
  onUnauthorized,
}: {
  authed: AuthedFetch;
  wanted: boolean;
  onUnauthorized(): void;
}) {
  const [record, setRecord] = useState<AccountSettingsRecord | null>(null);
  const [drafts] = useState(createDraftTexts);
  const [summary, setSummary] = useState<UsageSummary | null>(null);
  const [providers, setProviders] = useState<LinkedProvider[] | null>(null);
  const [models, setModels] = useState<ServiceModel[]>([]);
  const [saving, setSaving] = useState(false);
  const [message, setMessage] = useState<SettingsMessage>(null);

  // The settings record decides loading and failure; the other three fill in when they come.
  const run = useCallback(
    async (signal: AbortSignal) => {
      const read = async <T,>(path: string) => okJson<T>(await authed(path), onUnauthorized);
      const alongside = <T,>(path: string, use: (body: T) => void) =>
        read<T>(path).then(
          (body) => !signal.aborted && use(body),
          () => {},
        );
      const settingsRead = read<{ settings: AccountSettingsRecord }>('/api/settings');
      void alongside<{ summary: UsageSummary }>('/api/usage?period=month', ({ summary: s }) => setSummary(s));
      void alongside<{ providers: LinkedProvider[] }>('/api/account/connections', ({ providers: p }) => setProviders(p));
      void alongside<{ models: ServiceModel[] }>('/api/models', ({ models: m }) => setModels(m));
      const { settings } = await settingsRead;
      if (signal.aborted) return;
      setRecord(settings);
      drafts.set('about', settings.aboutUser ?? '');
      drafts.set('instructions', settings.customInstructions ?? '');
    },
    [authed, onUnauthorized, drafts],
  );
  const load = useLoad(run, { enabled: wanted });

  const save = useCallback(
    async (changes: Partial<AccountSettingsRecord>) => {
      setSaving(true);
      setMessage(null);
      try {
        const response = await authed('/api/settings', jsonInit('PATCH', changes));
        if (response.status === 401) {
          onUnauthorized();
          return;
        }
        if (!response.ok) {
          setMessage({ error: true, text: saveFailedText });
          return;
        }
        const body = (await response.json().catch(() => ({}))) as { settings?: AccountSettingsRecord };
        // A reply without the record keeps the one shown.
        if (body.settings) setRecord(body.settings);
        setMessage({ error: false, text: 'Alterações guardadas na tua conta.' });
      } catch (error) {
        const text = error instanceof Error && error.message ? error.message : 'Não foi possível guardar. Tenta novamente.';
        setMessage({ error: true, text });
      } finally {
        setSaving(false);
      }
    },
    [authed, onUnauthorized],
  );

  const refreshUsage = useCallback(async () => {
    try {
      const response = await authed('/api/usage?period=month');
      if (response.status === 401) {
        onUnauthorized();
        return;
      }
      if (!response.ok) throw new Error();
      setSummary(((await response.json()) as { summary: UsageSummary }).summary);
      setMessage({ error: false, text: 'Utilização atualizada.' });
    } catch {
      setMessage({ error: true, text: 'Não foi possível atualizar. Tenta novamente.' });
    }
  }, [authed, onUnauthorized]);

  const storedAbout = record?.aboutUser ?? '';
  const storedInstructions = record?.customInstructions ?? '';

  return {
    loading: load.loading,
    loadFailed: load.failed,
    retry: load.retry,
    record,
    drafts,
    summary,
    providers,
    models,
    saving,
    message,
    setMessage,
    save,
    // The save bar sends both texts, so a change to one is never lost behind the other.
    savePending: () => save({ aboutUser: drafts.get('about'), customInstructions: drafts.get('instructions') }),
    discard: () => {
      drafts.set('about', storedAbout);
      drafts.set('instructions', storedInstructions);
    },
    refreshUsage,
  };
}

export type AccountData = ReturnType<typeof useAccountData>;

// Whether a text differs from what the account holds; read by what shows it, not by the dialog.
// What reads it renders when the answer changes, not at every change of a text.
export function useUnsavedTexts({ record, drafts }: { record: AccountData['record']; drafts: DraftTexts }): boolean {
  const unsaved = useCallback(
    () =>
      record !== null &&
      (drafts.get('about') !== (record.aboutUser ?? '') || drafts.get('instructions') !== (record.customInstructions ?? '')),
    [record, drafts],
  );
  return useSyncExternalStore(drafts.subscribe, unsaved);
}
