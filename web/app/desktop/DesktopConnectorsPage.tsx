import { memo, useMemo } from 'react';
import { ConnectorsPage, type ConnectorsPlatform } from '../pages/ConnectorsPage';

// The connectors page with the desktop's platform object, rebuilt only when an input changes; the
// settings dialog's own updates (its account data arriving, a message) leave the page alone.
export const DesktopConnectorsPage = memo(function DesktopConnectorsPage({
  authed,
  serverUrl,
  onOpenWeb,
}: {
  authed: ConnectorsPlatform['pedir'];
  serverUrl: string;
  onOpenWeb: ConnectorsPlatform['abrirNoSite'];
}) {
  const plataforma = useMemo<ConnectorsPlatform>(
    () => ({ pedir: authed, urlDe: (path) => serverUrl + path, abrirNoSite: onOpenWeb }),
    [authed, serverUrl, onOpenWeb],
  );
  return <ConnectorsPage plataforma={plataforma} />;
});
