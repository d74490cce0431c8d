import { useCallback, useState } from 'react';
import { timeoutSignal } from '../timeout-signal';
import { useLoad } from '../ui/use-load';

const providersTimeoutMs = 10_000;

// The ids of the sign-in providers the service offers. A failed load keeps the ids it had and
// sets `failed`; `reload` asks again.
export function useSignInProviders(serverUrl: string) {
  const [providerIds, setProviderIds] = useState<string[]>([]);

  const run = useCallback(
    async (signal: AbortSignal) => {
      const response = await fetch(`${serverUrl}/api/auth/providers`, { signal: timeoutSignal(providersTimeoutMs, signal) });
      if (!response.ok) throw new Error(`HTTP ${response.status}`);
      const offered = (await response.json()) as unknown;
      if (!offered || typeof offered !== 'object' || Array.isArray(offered)) throw new Error('lista inválida');
      if (!signal.aborted) setProviderIds(Object.keys(offered));
    },
    [serverUrl],
  );
  const { failed, retry } = useLoad(run);

  return { providerIds, failed, reload: retry };
}
