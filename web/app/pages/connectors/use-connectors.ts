import { startTransition, useCallback, useEffect, useState, type RefObject } from 'react';
import { useMountedRef } from '../../ui/use-mounted-ref';
import type { CatalogueEntry, ConnectedServer, ConnectorsPlatform } from './connector-records';
import { useConnectFlow } from './use-connect-flow';
import { useServerActions } from './use-server-actions';

// The connected servers and the catalogue, loaded together, with a retry when the load fails,
// and the servers read again when the window comes back.
function useConnectorLists(pedir: ConnectorsPlatform['pedir'], live: RefObject<boolean>) {
  const [servers, setServers] = useState<ConnectedServer[] | null>(null);
  const [catalogue, setCatalogue] = useState<CatalogueEntry[] | null>(null);
  const [loadFailed, setLoadFailed] = useState(false);

  // Not the shared load hook: its own settling would re-render the page outside the transition.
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

  return { servers, setServers, catalogue, loadFailed, load, refresh };
}

// The connectors page's state and every flow that changes it. Each connection, test and removal
// has a busy mark of its own, so one finishing never re-enables another.
export function useConnectors(platform: ConnectorsPlatform) {
  const live = useMountedRef();
  const { servers, setServers, catalogue, loadFailed, load, refresh } = useConnectorLists(platform.pedir, live);
  const connection = useConnectFlow(platform, refresh, live);
  const actions = useServerActions({ pedir: platform.pedir, setServers, refresh, live });
  return { servers, catalogue, loadFailed, retry: load, ...connection, ...actions };
}

export type ConnectorsState = ReturnType<typeof useConnectors>;
