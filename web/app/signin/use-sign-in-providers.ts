import { useEffect, useState } from 'react';
import { timeoutSignal } from '../timeout-signal';

const providersTimeoutMs = 10_000;

// The ids of the sign-in providers the service offers. A failed load keeps the ids it had and
// sets `failed`; `reload` asks again.
export function useSignInProviders(serverUrl: string) {
  const [providerIds, setProviderIds] = useState<string[]>([]);
  const [failed, setFailed] = useState(false);
  const [reloads, setReloads] = useState(0);

  useEffect(() => {
    const controller = new AbortController();
    setFailed(false);
    fetch(`${serverUrl}/api/auth/providers`, { signal: timeoutSignal(providersTimeoutMs, controller.signal) })
      .then(async (response) => {
        if (!response.ok) throw new Error(`HTTP ${response.status}`);
        const offered = (await response.json()) as unknown;
        if (!offered || typeof offered !== 'object' || Array.isArray(offered)) throw new Error('lista inválida');
        if (!controller.signal.aborted) setProviderIds(Object.keys(offered));
      })
      .catch(() => {
        if (!controller.signal.aborted) setFailed(true);
      });
    return () => controller.abort();
  }, [serverUrl, reloads]);

  return { providerIds, failed, reload: () => setReloads((n) => n + 1) };
}
