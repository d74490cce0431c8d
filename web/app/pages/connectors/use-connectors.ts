import { startTransition, useCallback, useEffect, useState } from 'react';
import { useMountedRef } from '../../ui/use-mounted-ref';
import { toast } from '../../ui/toast';
import type { KeyRequest } from './ConnectorDialogs';
import {
  connectOutcome,
  displayName,
  siteConnectPath,
  type CatalogueEntry,
  type ConnectedServer,
  type ConnectReply,
  type ConnectorsPlatform,
  type ServerTool,
} from './connector-records';

const jsonPost = (method: string, body?: unknown): RequestInit =>
  body === undefined ? { method } : { method, headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) };

async function bodyOf<T>(response: Response): Promise<T> {
  try {
    const body: unknown = await response.json();
    return (body && typeof body === 'object' ? body : {}) as T;
  } catch {
    return {} as T;
  }
}

function without(set: ReadonlySet<string>, id: string): Set<string> {
  const next = new Set(set);
  next.delete(id);
  return next;
}

// The connectors page's state and every flow that changes it. Each connection, test and removal
// has a busy mark of its own, so one finishing never re-enables another.
export function useConnectors({ pedir, abrirNoSite }: ConnectorsPlatform) {
  const [servers, setServers] = useState<ConnectedServer[] | null>(null);
  const [catalogue, setCatalogue] = useState<CatalogueEntry[] | null>(null);
  const [loadFailed, setLoadFailed] = useState(false);
  const [connecting, setConnecting] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
  const [keyRequest, setKeyRequest] = useState<KeyRequest | null>(null);
  const [tools, setTools] = useState<Record<string, ServerTool[]>>({});
  const live = useMountedRef();

  const load = useCallback(async () => {
    setLoadFailed(false);
    try {
      const [a, b] = await Promise.all([pedir('/api/mcp'), pedir('/api/mcp/catalogo')]);
      if (!a.ok || !b.ok) throw new Error();
      const [list, offer] = await Promise.all([a.json() as Promise<{ servers: ConnectedServer[] }>, b.json() as Promise<{ itens: CatalogueEntry[] }>]);
      if (!live.current) return;
      // A catalogue of a thousand services draws a hundred cards: as a transition React draws them
      // in slices between which the page stays responsive, instead of in one long task.
      startTransition(() => {
        setServers(list.servers);
        setCatalogue(offer.itens);
      });
    } catch {
      if (live.current) setLoadFailed(true);
    }
  }, [pedir, live]);

  // Silent: a failed refresh leaves the list as it was.
  const refresh = useCallback(async () => {
    try {
      const response = await pedir('/api/mcp');
      if (!response.ok) return;
      const { servers: list } = (await response.json()) as { servers: ConnectedServer[] };
      if (live.current) setServers(list);
    } catch {
      // Nothing to say.
    }
  }, [pedir, live]);

  useEffect(() => {
    void load();
  }, [load]);

  // The user may have finished an authorisation in the browser meanwhile.
  useEffect(() => {
    const onFocus = () => void refresh();
    window.addEventListener('focus', onFocus);
    return () => window.removeEventListener('focus', onFocus);
  }, [refresh]);

  const connect = async (entry: CatalogueEntry, key?: string) => {
    setConnecting((set) => new Set(set).add(entry.id));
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
    } catch {
      toast.error('Sem ligação ao servidor.');
    } finally {
      if (live.current) setConnecting((set) => without(set, entry.id));
    }
  };

  const toggle = async (server: ConnectedServer) => {
    const enabled = !server.enabled;
    const flip = (value: boolean) => setServers((list) => list?.map((s) => (s.id === server.id ? { ...s, enabled: value } : s)) ?? null);
    flip(enabled);
    let ok = false;
    try {
      ok = (await pedir(`/api/mcp/${encodeURIComponent(server.id)}`, jsonPost('PATCH', { enabled }))).ok;
    } catch {
      ok = false;
    }
    if (!ok) {
      if (live.current) flip(!enabled);
      toast.error('Não foi possível mudar. Tenta outra vez.');
    }
  };

  const test = async (server: ConnectedServer) => {
    setBusy((set) => new Set(set).add(server.id));
    try {
      const response = await pedir(`/api/mcp/${encodeURIComponent(server.id)}/test`, { method: 'POST' });
      const reply = await bodyOf<{ ok?: boolean; tools?: ServerTool[]; toolCount?: number; error?: string }>(response);
      if (reply.ok) {
        if (live.current) setTools((known) => ({ ...known, [server.id]: reply.tools ?? [] }));
        toast.info(`A funcionar — ${reply.toolCount ?? 0} ferramentas.`);
      } else {
        toast.error(reply.error || 'O serviço não respondeu.');
      }
      await refresh();
    } catch {
      // Without a reply the spinner just stops.
    } finally {
      if (live.current) setBusy((set) => without(set, server.id));
    }
  };

  const remove = async (server: ConnectedServer) => {
    setBusy((set) => new Set(set).add(server.id));
    try {
      const response = await pedir(`/api/mcp/${encodeURIComponent(server.id)}`, { method: 'DELETE' });
      if (!response.ok) throw new Error();
      if (live.current) setServers((list) => list?.filter((s) => s.id !== server.id) ?? null);
      toast.info(`${displayName(server)} desligado.`);
    } catch {
      toast.error('Não foi possível desligar. Tenta outra vez.');
    } finally {
      if (live.current) setBusy((set) => without(set, server.id));
    }
  };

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
      await pedir(`/api/mcp/${encodeURIComponent(reply.server.id)}/test`, { method: 'POST' }).catch(() => null);
      toast.info(`${name} ligado.`);
      void refresh();
      return null;
    } catch {
      return 'Sem ligação ao servidor.';
    }
  };

  return {
    servers,
    catalogue,
    loadFailed,
    retry: load,
    connecting,
    busy,
    keyRequest,
    closeKeyRequest: () => setKeyRequest(null),
    tools,
    connect,
    toggle,
    test,
    remove,
    addCustom,
  };
}

export type ConnectorsState = ReturnType<typeof useConnectors>;
