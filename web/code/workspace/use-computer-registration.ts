// This computer's registration loop, for as long as the host lives with a credential: a pass
// every few seconds sends the projects and answers the phone's open requests. The loop lives as
// long as the credential; a new sign-out callback or project list does not restart it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { keepValue, readKept } from '../../app/storage/kept-values';
import { codeNative } from '../native';
import { ComputerRegistration, type OpenRequest, type ProjectEntry, type RegistrationStatus } from './computer-registration';
import type { RemoteOpen } from './use-remote-open';

export const registrationPeriodMs = 4000;

function computerClientId(account: string): string {
  const key = `vebocode.computer.${account}`;
  let id = readKept(key);
  if (!id) {
    id = crypto.randomUUID();
    // Refused, it is told once: a new id next time, and the service then sees a new computer.
    keepValue(key, id);
  }
  return id;
}

export interface RegistrationOptions {
  serverUrl: string;
  token: string;
  account: string;
  onUnauthorized(): void;
  projects(): ProjectEntry[];
  remote: Pick<RemoteOpen, 'openRemote' | 'rejectAll'>;
  onStatus(status: RegistrationStatus): void;
}

// Returns this computer's id once the service or a phone's request has named it.
export function useComputerRegistration(options: RegistrationOptions): string | null {
  const { serverUrl, token, account } = options;
  const { openRemote, rejectAll } = options.remote;
  const [computerId, setComputerId] = useState<string | null>(null);
  const running = useRef(true);
  const latest = useRef(options);
  latest.current = options;

  const answer = useCallback(
    async (request: OpenRequest, id: string): Promise<string> => {
      if (!running.current) throw new Error('A aplicação está a fechar.');
      setComputerId(id);
      return openRemote(request);
    },
    [openRemote],
  );

  useEffect(() => {
    if (!token) return;
    running.current = true;
    let timer: ReturnType<typeof setInterval> | undefined;
    let registration: ComputerRegistration | null = null;
    const pass = async () => {
      if (!registration || registration.busy) return;
      await registration.poll(latest.current.projects(), answer);
      if (!running.current) return;
      if (registration.id) setComputerId(registration.id);
      latest.current.onStatus({ online: registration.online, error: registration.error });
    };
    void (async () => {
      const info = await codeNative.computerInfo().catch(() => ({ name: 'Computador', platform: 'linux' }));
      if (!running.current) return;
      registration = new ComputerRegistration({
        baseUrl: serverUrl,
        token,
        onUnauthorized: () => latest.current.onUnauthorized(),
        identity: { name: info.name, platform: info.platform, clientId: computerClientId(account) },
      });
      void pass();
      timer = setInterval(() => void pass(), registrationPeriodMs);
    })();
    return () => {
      running.current = false;
      clearInterval(timer);
      rejectAll(new Error('Aplicação fechada.'));
    };
  }, [account, serverUrl, token, answer, rejectAll]);

  return computerId;
}
