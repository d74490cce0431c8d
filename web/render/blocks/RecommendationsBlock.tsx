// Suggestions that the service completes with a picture and a link. The look-up is retried a few
// times on failure, and once when its first answer carries neither pictures nor links.
import { ArrowUpRight } from 'lucide-react';
import { useContext, useEffect, useState, type ReactNode } from 'react';
import type { Recommendation } from '../../app/api-types';
import { addressSource } from '../../app/ui/checked-image';
import { CheckedImg } from '../../app/ui/CheckedImg';
import { InlineText } from '../inline';
import { BlockTitle } from './frame';
import { RecommendationFetcher } from './interaction';
import { fetchRecommendations, forgetLookup, resultOf, type RecommendationResult } from './recommendations';
import type { RecommendationItem, RecordOf } from './records';
import { webSearchUrl } from './web-search';

// The pauses before each new attempt after a failure; after the last, the block gives up.
export const failureRetriesMs = [1500, 4000, 9000];
// The pause before asking again when the first answer found nothing to show.
export const emptyRetryMs = 3000;

const foundSomething = (entry: Recommendation) => {
  const result = resultOf(entry);
  return result.url !== undefined || result.imagem !== undefined;
};

// The look-up's entries for the current queries, or null while it runs.
function useRecommendations(queries: string[]): Recommendation[] | null {
  const fetch = useContext(RecommendationFetcher);
  const key = queries.join('\n');
  const [found, setFound] = useState<{ key: string; entries: Recommendation[] } | null>(null);
  useEffect(() => {
    if (!fetch) return;
    let live = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let failures = 0;
    let askedAgain = false;
    const attempt = () => {
      const lookup = fetchRecommendations(fetch, queries);
      lookup.then(
        (entries) => {
          if (!live) return;
          if (!askedAgain && entries.length > 0 && !entries.some(foundSomething)) {
            askedAgain = true;
            forgetLookup(queries, lookup);
            timer = setTimeout(attempt, emptyRetryMs);
            return;
          }
          setFound({ key, entries });
        },
        () => {
          if (!live) return;
          const pause = failureRetriesMs[failures++];
          if (pause === undefined) setFound({ key, entries: [] });
          else timer = setTimeout(attempt, pause);
        },
      );
    };
    attempt();
    return () => {
      live = false;
      clearTimeout(timer);
    };
    // The queries are the key: a new array with the same texts is the same look-up.
  }, [fetch, key]);
  return found?.key === key ? found.entries : null;
}

export function RecommendationsBlock({ c }: { c: RecordOf<'recommendations'> }) {
  const fetch = useContext(RecommendationFetcher);
  const entries = useRecommendations(c.items.map((item) => item.query));
  const [brokenImages, setBrokenImages] = useState<ReadonlySet<number>>(new Set());
  const searching = fetch !== null && entries === null;
  return (
    <section className="vb-ui vb-ui-recs">
      <BlockTitle title={c.title} />
      <ul className="vb-ui-recs-lista" aria-busy={searching || undefined}>
        {c.items.map((item, i) => (
          <li key={i}>
            <Entry
              item={item}
              number={c.ranked ? i + 1 : undefined}
              result={resultOf(entries?.[i])}
              searching={searching}
              canSearch={fetch !== null && !searching}
              imageBroken={brokenImages.has(i)}
              onImageError={() => setBrokenImages((now) => new Set(now).add(i))}
            />
          </li>
        ))}
      </ul>
    </section>
  );
}

interface EntryProps {
  item: RecommendationItem;
  number?: number;
  result: RecommendationResult;
  searching: boolean;
  canSearch: boolean;
  imageBroken: boolean;
  onImageError: () => void;
}

function Entry({ item, number, result, searching, canSearch, imageBroken, onImageError }: EntryProps) {
  // Portuguese has no casing rules of its own, and the plain mapping loads no locale data.
  const initial = [...item.title.trim()][0]?.toUpperCase();
  const linkText = result.url ? (result.dominio ?? 'Abrir') : canSearch ? 'Pesquisar na web' : undefined;
  const body: ReactNode = (
    <>
      <span className={searching ? 'vb-ui-rec-imagem is-a-procurar' : 'vb-ui-rec-imagem'} aria-hidden="true">
        {result.imagem && !imageBroken ? (
          <CheckedImg source={addressSource(result.imagem)} alt="" loading="lazy" decoding="async" refused={null} onFail={onImageError} />
        ) : (
          !searching && <span className="vb-ui-rec-inicial">{initial}</span>
        )}
      </span>
      <span className="vb-ui-rec-texto">
        <span className="vb-ui-rec-cabeca">
          <strong className="vb-ui-rec-titulo">
            {number !== undefined && <span className="vb-ui-rec-numero">{number}.</span>}
            <InlineText texto={item.title} />
          </strong>
          {item.badge && <span className="vb-ui-rec-etiqueta">{item.badge}</span>}
        </span>
        {item.text && (
          <span className="vb-ui-rec-desc">
            <InlineText texto={item.text} />
          </span>
        )}
        {item.meta && <span className="vb-ui-rec-meta">{item.meta}</span>}
        {linkText && (
          <span className="vb-ui-rec-link">
            <ArrowUpRight size={14} aria-hidden="true" />
            {linkText}
          </span>
        )}
      </span>
    </>
  );
  const link = { className: 'vb-ui-rec', target: '_blank', rel: 'noopener noreferrer nofollow' };
  if (result.url) {
    return (
      <a {...link} href={result.url} aria-label={`${item.title}: abrir em ${result.dominio ?? 'nova página'}`}>
        {body}
      </a>
    );
  }
  if (canSearch) {
    return (
      <a {...link} href={webSearchUrl(item.query)} aria-label={`${item.title}: pesquisar na web`}>
        {body}
      </a>
    );
  }
  return <div className="vb-ui-rec">{body}</div>;
}
