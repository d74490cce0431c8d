// The tool servers the assistant may use: those already connected, and a catalogue to connect more.
import { CircleAlert, LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { ExitPresence } from '../ui/ExitPresence';
import { ConnectedServers } from './connectors/ConnectedServers';
import { ApiKeyDialog, CustomServerDialog } from './connectors/ConnectorDialogs';
import type { ConnectorsPlatform } from './connectors/connector-records';
import { ExploreServices } from './connectors/ExploreServices';
import { useConnectors } from './connectors/use-connectors';

export type { ConnectorsPlatform } from './connectors/connector-records';

export function ConnectorsPage({ plataforma }: { plataforma: ConnectorsPlatform }) {
  const state = useConnectors(plataforma);
  const [custom, setCustom] = useState(false);
  const request = state.keyRequest;

  let body;
  if (state.loadFailed) {
    body = (
      <div className="vb-lig-vazio" role="alert">
        <CircleAlert size={18} aria-hidden="true" />
        <p>Não foi possível carregar as Ligações.</p>
        <button type="button" className="vb-lig-botao" onClick={() => void state.retry()}>
          Tentar outra vez
        </button>
      </div>
    );
  } else if (!state.servers || !state.catalogue) {
    body = (
      <div className="vb-lig-vazio" aria-live="polite">
        <LoaderCircle size={18} className="vb-spin" aria-label="A carregar" />
      </div>
    );
  } else {
    body = (
      <>
        <ConnectedServers state={state} urlDe={plataforma.urlDe} />
        <ExploreServices state={state} urlDe={plataforma.urlDe} onCustom={() => setCustom(true)} />
      </>
    );
  }

  return (
    <div className="vb-lig" data-definicao="mcp.catalogo">
      {body}
      <ExitPresence>
        {request ? (
          <ApiKeyDialog
            key={request.entry.id}
            request={request}
            logoSrc={plataforma.urlDe(request.entry.logo)}
            connecting={state.connecting.has(request.entry.id)}
            onConnect={(key) => void state.connect(request.entry, key)}
            onClose={state.closeKeyRequest}
          />
        ) : null}
      </ExitPresence>
      <ExitPresence>
        {custom ? (
          <CustomServerDialog onSubmit={state.addCustom} onConnected={() => setCustom(false)} onClose={() => setCustom(false)} />
        ) : null}
      </ExitPresence>
    </div>
  );
}
