import { ChevronDown, CircleAlert, Ellipsis, LoaderCircle, RefreshCw, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { ExitPresence } from '../../ui/ExitPresence';
import { ConnectorLogo } from './ConnectorLogo';
import { displayName, type ConnectedServer, type ConnectorsPlatform } from './connector-records';
import type { ConnectorsState } from './use-connectors';

const collator = new Intl.Collator('pt');

// The servers already connected, with their switch, tools, test and removal.
export function ConnectedServers({ state, urlDe }: { state: ConnectorsState; urlDe: ConnectorsPlatform['urlDe'] }) {
  const [unfolded, setUnfolded] = useState<string | null>(null);
  const [menu, setMenu] = useState<string | null>(null);
  const servers = [...(state.servers ?? [])].sort((a, b) => collator.compare(displayName(a), displayName(b)));
  if (servers.length === 0) return null;

  const toggleTools = (server: ConnectedServer) => {
    if (unfolded === server.id) {
      setUnfolded(null);
      return;
    }
    setUnfolded(server.id);
    if (!state.tools[server.id]) void state.test(server);
  };
  const run = (action: (server: ConnectedServer) => Promise<void>, server: ConnectedServer) => {
    setMenu(null);
    void action(server);
  };

  return (
    <section aria-labelledby="vb-lig-ligados">
      <h3 id="vb-lig-ligados" className="vb-lig-titulo">
        Ligados <span className="vb-lig-conta">{servers.length}</span>
      </h3>
      <ul className="vb-lig-lista">
        {servers.map((server) => {
          const name = displayName(server);
          const tools = state.tools[server.id];
          let status;
          if (server.lastError) {
            status = (
              <span className="vb-lig-erro" title={server.lastError}>
                <CircleAlert size={13} aria-hidden="true" /> Não está a responder
              </span>
            );
          } else if (!server.enabled && (server.lastTools === undefined || server.lastTools === null)) {
            status = <span className="vb-lig-sub">À espera de autorização</span>;
          } else {
            status = (
              <button
                type="button"
                className="vb-lig-sub vb-lig-ferramentas"
                aria-expanded={unfolded === server.id}
                onClick={() => toggleTools(server)}
              >
                {server.lastTools === null || server.lastTools === undefined ? 'Ver ferramentas' : `${server.lastTools} ferramentas`}
                <ChevronDown size={13} aria-hidden="true" data-aberto={unfolded === server.id ? '' : undefined} />
              </button>
            );
          }
          return (
            <li key={server.id} className="vb-lig-ligado" data-desligado={server.enabled ? undefined : ''}>
              <div className="vb-lig-ligado-linha">
                <ConnectorLogo src={server.logo ? urlDe(server.logo) : undefined} titulo={name} tamanho={36} />
                <div className="vb-lig-texto">
                  <span className="vb-lig-nome">{name}</span>
                  {status}
                </div>
                {state.busy.has(server.id) ? <LoaderCircle size={16} className="vb-spin" aria-label="A trabalhar" /> : null}
                <input
                  type="checkbox"
                  role="switch"
                  className="vb-lig-interruptor"
                  title={server.enabled ? 'Ligado' : 'Desligado'}
                  aria-label={`${name}: ${server.enabled ? 'ligado' : 'desligado'}`}
                  checked={server.enabled}
                  onChange={() => void state.toggle(server)}
                />
                <span className="vb-lig-menu-ancora">
                  <button
                    type="button"
                    className="vb-lig-icone"
                    aria-label={`Mais opções de ${name}`}
                    aria-expanded={menu === server.id}
                    onClick={() => setMenu(menu === server.id ? null : server.id)}
                  >
                    <Ellipsis size={16} aria-hidden="true" />
                  </button>
                  <ExitPresence>
                    {menu === server.id ? (
                      <div className="vb-lig-menu" role="menu">
                        <button type="button" role="menuitem" onClick={() => run(state.test, server)}>
                          <RefreshCw size={14} aria-hidden="true" /> Testar a ligação
                        </button>
                        <button type="button" role="menuitem" className="vb-lig-perigo" onClick={() => run(state.remove, server)}>
                          <Trash2 size={14} aria-hidden="true" /> Desligar e retirar
                        </button>
                      </div>
                    ) : null}
                  </ExitPresence>
                </span>
              </div>
              {unfolded === server.id ? (
                tools === undefined ? (
                  <LoaderCircle size={16} className="vb-spin" aria-label="A carregar" />
                ) : tools.length === 0 ? (
                  <p className="vb-lig-sub">Este serviço não tem ferramentas.</p>
                ) : (
                  <ul className="vb-lig-tools">
                    {tools.map((tool) => (
                      <li key={tool.name} className="vb-lig-tool" title={tool.description}>
                        {tool.name}
                      </li>
                    ))}
                  </ul>
                )
              ) : null}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
