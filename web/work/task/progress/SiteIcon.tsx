// A site's icon, asked of the service (the page never reaches the site itself); an earth when the
// service has none.
import { Earth } from 'lucide-react';
import { useState } from 'react';
import { useOptionalTransport } from '../../../app/providers';
import { hostOf } from './urls';

export function SiteIcon({ url }: { url: string }) {
  const transport = useOptionalTransport();
  const [failed, setFailed] = useState<string | null>(null);
  const host = hostOf(url);
  if (failed === host || host === '') return <Earth size={14} className="vb-site-icon" aria-hidden />;
  const path = `/api/favicon?domain=${encodeURIComponent(host)}`;
  return (
    <img
      className="vb-site-icon"
      src={transport ? transport.enderecoNoServidor(path) : path}
      alt=""
      loading="lazy"
      width={14}
      height={14}
      onError={() => setFailed(host)}
    />
  );
}
