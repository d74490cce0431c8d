// A site's icon from the service; an earth when the service has none.
import { Earth } from 'lucide-react';
import { ServiceFavicon } from '../../../app/ui/ServiceFavicon';
import { hostOf } from './urls';

export function SiteIcon({ url }: { url: string }) {
  return <ServiceFavicon domain={hostOf(url)} className="vb-site-icon" fallback={<Earth size={14} className="vb-site-icon" aria-hidden />} />;
}
