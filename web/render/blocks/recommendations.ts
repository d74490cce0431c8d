// Recommendation look-ups on the service, shared by every block of the page that asks for the
// same queries in the same order. Failures are never kept, so a later block asks again.
import type { Recommendation } from '../../app/api-types';
import { fifoCache } from '../../app/ui/fifo-cache';
import { safeHref } from '../safe-href';
import type { RecommendationFetch } from './interaction';

const kept = 60;
const lookups = fifoCache<string, Promise<Recommendation[]>>(kept);

const keyOf = (queries: string[]) => queries.join('\n');

export function fetchRecommendations(fetch: RecommendationFetch, queries: string[]): Promise<Recommendation[]> {
  const key = keyOf(queries);
  const cached = lookups.get(key);
  if (cached) return cached;
  const lookup: Promise<Recommendation[]> = Promise.resolve()
    .then(() => fetch(queries))
    .catch((error: unknown) => {
      forgetLookup(queries, lookup);
      throw error;
    });
  lookups.set(key, lookup);
  return lookup;
}

// Drops a cached look-up, unless a newer one has taken its place meanwhile.
export function forgetLookup(queries: string[], lookup: Promise<Recommendation[]>): void {
  const key = keyOf(queries);
  if (lookups.get(key) === lookup) lookups.delete(key);
}

export interface RecommendationResult {
  url?: string;
  imagem?: string;
  dominio?: string;
}

const textField = (entry: Recommendation, field: string) => {
  const value = entry[field];
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : undefined;
};

// What a look-up entry gives to show. Its address comes from the web, so only a web page may
// become the link.
export function resultOf(entry: Recommendation | undefined): RecommendationResult {
  if (!entry || typeof entry !== 'object') return {};
  const address = textField(entry, 'url');
  const href = address === undefined ? null : safeHref(address);
  return {
    url: href !== null && /^https?:/i.test(href) ? href : undefined,
    imagem: textField(entry, 'imagem'),
    dominio: textField(entry, 'dominio'),
  };
}
