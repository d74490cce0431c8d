// The pages the result was taken from, each a link with its site's icon.
import { SiteIcon } from './SiteIcon';
import { isWebAddress, shortUrl } from './urls';

export function SourceList({ sources }: { sources: { url: string; titulo?: string }[] }) {
  const links = sources.filter((source) => isWebAddress(source.url));
  if (links.length === 0) return null;
  return (
    <nav className="vb-work-fontes" aria-label="Fontes">
      {links.map((source) => (
        <a key={source.url} href={source.url} target="_blank" rel="noopener noreferrer nofollow" title={source.titulo || source.url}>
          <SiteIcon url={source.url} />
          <span>{shortUrl(source.url, 32)}</span>
        </a>
      ))}
    </nav>
  );
}
