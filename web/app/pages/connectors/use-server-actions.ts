// What the user does to a connected server: switch it, test it, remove it.
import { useState, type Dispatch, type RefObject, type SetStateAction } from 'react';
import { toast } from '../../ui/toast';
import { displayName, type ConnectedServer, type ServerTool } from './connector-records';
import { bodyOf, jsonPost, serverPath } from './connector-requests';
import { useBusyIds } from './use-busy-ids';

interface ServerListAccess {
  pedir(path: string, init?: RequestInit): Promise<Response>;
  setServers: Dispatch<SetStateAction<ConnectedServer[] | null>>;
  refresh(): Promise<void>;
  live: RefObject<boolean>;
}

type TestReply = { ok?: boolean; tools?: ServerTool[]; toolCount?: number; error?: string };

export function useServerActions({ pedir, setServers, refresh, live }: ServerListAccess) {
  const [busy, whileBusy] = useBusyIds(live);
  const [tools, setTools] = useState<Record<string, ServerTool[]>>({});

  // The switch moves at once and goes back when the service refuses.
  const toggle = async (server: ConnectedServer) => {
    const enabled = !server.enabled;
    const flip = (value: boolean) => setServers((list) => list?.map((s) => (s.id === server.id ? { ...s, enabled: value } : s)) ?? null);
    flip(enabled);
    let ok = false;
    try {
      ok = (await pedir(serverPath(server.id), jsonPost('PATCH', { enabled }))).ok;
    } catch {
      ok = false;
    }
    if (!ok) {
      if (live.current) flip(!enabled);
      toast.error('Não foi possível mudar. Tenta outra vez.');
    }
  };

  const test = (server: ConnectedServer) =>
    whileBusy(server.id, async () => {
      try {
        const reply = await bodyOf<TestReply>(await pedir(`${serverPath(server.id)}/test`, { method: 'POST' }));
        if (reply.ok) {
          if (live.current) setTools((known) => ({ ...known, [server.id]: reply.tools ?? [] }));
          toast.info(`A funcionar — ${reply.toolCount ?? 0} ferramentas.`);
        } else {
          toast.error(reply.error || 'O serviço não respondeu.');
        }
        await refresh();
      } catch {
        // Without a reply the spinner just stops.
      }
    });

  const remove = (server: ConnectedServer) =>
    whileBusy(server.id, async () => {
      try {
        const response = await pedir(serverPath(server.id), { method: 'DELETE' });
        if (!response.ok) throw new Error();
        if (live.current) setServers((list) => list?.filter((s) => s.id !== server.id) ?? null);
        toast.info(`${displayName(server)} desligado.`);
      } catch {
        toast.error('Não foi possível desligar. Tenta outra vez.');
      }
    });

  return { busy, tools, toggle, test, remove };
}
