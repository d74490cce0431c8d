// The reply's sources: a pill with the first favicons and the count, opening a dialog that lists
// every web source and document.
import { FileText, Globe } from 'lucide-react';
import { useState } from 'react';
import type { CitationPart } from '../../app/message-types';
import { ServiceFavicon } from '../../app/ui/ServiceFavicon';
import { ModalSheet } from '../../app/ui/ModalSheet';

interface Citation {
  chunkId?: string;
  index?: number;
  title?: string;
  url?: string;
  excerpt?: string;
  page?: number | string;
}

// The host of a source without a leading "www." (or the start of the text when it is no URL).
export function sourceHost(url: string): string {
  try {
    return new URL(url).hostname.replace(/^www\./, '');
  } catch {
    return url.slice(0, 30);
  }
}

// The favicon comes from the service, so it is asked of the service's origin, not the app's.
export function SourceFavicon({ url }: { url: string }) {
  return <ServiceFavicon domain={sourceHost(url)} className="vb-src-favicon" fallback={<Globe size={14} aria-hidden className="vb-src-favicon" />} />;
}

export function SourcesPill({ citations }: { citations: CitationPart[] }) {
  const [open, setOpen] = useState(false);
  const all = citations as Citation[];
  const web = all.filter((c) => typeof c.url === 'string' && c.url !== '');
  const documents = all.filter((c) => !(typeof c.url === 'string' && c.url !== ''));
  const key = (c: Citation, i: number) => c.chunkId ?? `${i}`;
  return (
    <>
      <button
        type="button"
        className="vb-src-pill"
        aria-haspopup="dialog"
        title="Ver todas as fontes"
        onClick={() => setOpen(true)}
      >
        <span className="vb-src-icons">
          {web.slice(0, 3).map((c, i) => (
            <SourceFavicon key={key(c, i)} url={c.url as string} />
          ))}
          {web.length === 0 && documents.length > 0 && <FileText size={14} aria-hidden />}
        </span>
        Fontes · {all.length}
      </button>
      <ModalSheet open={open} title="Fontes" className="vb-src-dialog" onClose={() => setOpen(false)}>
        <ul className="vb-src-list">
          {web.map((c, i) => (
            <li key={key(c, i)}>
              <a className="vb-src-item" href={c.url} target="_blank" rel="noopener noreferrer">
                <SourceFavicon url={c.url as string} />
                <span className="vb-src-body">
                  <span className="vb-src-title">
                    [{c.index}] {c.title}
                  </span>
                  <span className="vb-src-host">{sourceHost(c.url as string)}</span>
                  {c.excerpt && <span className="vb-src-excerpt">{c.excerpt}</span>}
                </span>
              </a>
            </li>
          ))}
          {documents.map((c, i) => (
            <li key={key(c, i)} className="vb-src-item">
              <FileText size={14} aria-hidden />
              <span className="vb-src-body">
                <span className="vb-src-title">
                  [{c.index}] {c.title}
                  {c.page !== undefined && c.page !== null && ` · p.${c.page}`}
                </span>
                {c.excerpt && <span className="vb-src-excerpt">{c.excerpt}</span>}
              </span>
            </li>
          ))}
        </ul>
      </ModalSheet>
    </>
  );
}
