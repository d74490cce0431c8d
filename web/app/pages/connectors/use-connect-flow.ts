// Connecting a catalogue entry, which may ask for an API key or hand over to the service's site,
// and adding a server of the user's own.
import { useState, type RefObject } from 'react';
import { requestFailureText } from '../../server-error';
import { toast } from '../../ui/toast';
import type { KeyRequest } from './ConnectorDialogs';
import { connectOutcome, siteConnectPath, type CatalogueEntry, type ConnectorsPlatform, type ConnectReply } from './connector-records';
import { bodyOf, jsonPost, serverPath } from './connector-requests';
import { useBusyIds } from './use-busy-ids';

type Platform = Pick<ConnectorsPlatform, 'pedir' | 'abrirNoSite'>;

export function useConnectFlow({ pedir, abrirNoSite }: Platform, refresh: () => Promise<void>, live: RefObject<boolean>) {
  const [connecting, whileConnecting] = useBusyIds(live);
  const [keyRequest, setKeyRequest] = useState<KeyRequest | null>(null);

  const connect = (entry: CatalogueEntry, key?: string) =>
    whileConnecting(entry.id, async () => {
      try {
        const response = await pedir('/api/mcp/ligar', jsonPost('POST', key ? { id: entry.id, chave: key } : { id: entry.id }));
        const outcome = connectOutcome(entry, response.status, await bodyOf<ConnectReply>(response));
        switch (outcome.kind) {
          case 'site':
            abrirNoSite(siteConnectPath(entry.id));
            break;
          case 'connected':
            setKeyRequest(null);
            toast.info(outcome.text);
            void refresh();
            break;
          case 'need-key':
            setKeyRequest({ entry, header: outcome.header, hint: outcome.hint });
            break;
          case 'error':
            toast.error(outcome.text);
        }
      } catch (error) {
        toast.error(requestFailureText(error, 'Sem ligação ao servidor.', 'Não foi possível ligar. Tenta outra vez.'));
      }
    });

  // Resolves with the dialog's error line, null once connected, or undefined when the site takes over.
  const addCustom = async ({ name, url, key }: { name: string; url: string; key: string }): Promise<string | null | undefined> => {
    try {
      const response = await pedir('/api/mcp', jsonPost('POST', key ? { name, url, authValue: key } : { name, url }));
      if (response.status === 403) {
        abrirNoSite('/settings#mcp');
        return undefined;
      }
      const reply = await bodyOf<{ server?: { id: string }; error?: string }>(response);
      if (!response.ok || !reply.server) return reply.error || 'Não foi possível ligar este servidor.';
      await pedir(`${serverPath(reply.server.id)}/test`, { method: 'POST' }).catch(() => null);
      toast.info(`${name} ligado.`);
      void refresh();
      return null;
    } catch (error) {
      return requestFailureText(error, 'Sem ligação ao servidor.', 'Não foi possível ligar este servidor.');
    }
  };

  return { connecting, keyRequest, closeKeyRequest: () => setKeyRequest(null), connect, addCustom };
}
