// A site's icon, asked of the service's origin (the page never reaches the site itself) and
// checked before it is drawn; the fallback stands in for a domain the service has no icon for,
// or whose icon is refused.
import { useState, type ReactNode } from 'react';
import { useOptionalTransport } from '../providers';
import { iconSource } from './checked-image';
import { CheckedImg } from './CheckedImg';

export function ServiceFavicon({ domain, className, fallback }: { domain: string; className: string; fallback: ReactNode }) {
  const transport = useOptionalTransport();
  const [failed, setFailed] = useState<string | null>(null);
  if (domain === '' || failed === domain) return fallback;
  const path = `/api/favicon?domain=${encodeURIComponent(domain)}`;
  return (
    <CheckedImg
      className={className}
      source={iconSource(transport ? transport.enderecoNoServidor(path) : path)}
      alt=""
      loading="lazy"
      width={14}
      height={14}
      refused={null}
      onFail={() => setFailed(domain)}
    />
  );
}
