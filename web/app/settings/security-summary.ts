import type { AuthedFetch } from './authed-fetch';

// Counts of what has access to the account; null where the service did not say.
export interface SecuritySummary {
  twoStep: boolean | null;
  methods: number;
  devices: number | null;
  sessions: number | null;
  apiKeys: number | null;
  apps: number | null;
}

async function optionalJson(authed: AuthedFetch, path: string): Promise<Record<string, unknown> | null> {
  try {
    const response = await authed(path);
    return response.ok ? ((await response.json()) as Record<string, unknown>) : null;
  } catch {
    return null;
  }
}

const lengthOf = (value: unknown): number => (Array.isArray(value) ? value.length : 0);

// Both reads at once; a failed one leaves its counts unknown (a 401 here does not sign out).
export async function readSecuritySummary(authed: AuthedFetch): Promise<SecuritySummary> {
  const [first, second] = await Promise.all([optionalJson(authed, '/api/seguranca'), optionalJson(authed, '/api/seguranca/sessoes')]);
  return {
    twoStep: first ? first.ativo === true : null,
    methods: lengthOf(first?.fatores),
    devices: first ? lengthOf(first.dispositivos) : null,
    sessions: second ? lengthOf(second.sessoes) + lengthOf(second.aparelhos) : null,
    apiKeys: second ? lengthOf(second.chaves) : null,
    apps: second ? lengthOf(second.apps) : null,
  };
}

export interface CountWords {
  one: string;
  many: string;
  zero: string;
}

// "…" before the summary, "—" when unknown, then the zero word, "1 <one>" or "<n> <many>".
export function countText(summary: SecuritySummary | null, count: number | null | undefined, words: CountWords): string {
  if (!summary) return '…';
  if (count === null || count === undefined) return '—';
  if (count === 0) return words.zero;
  return count === 1 ? `1 ${words.one}` : `${count} ${words.many}`;
}

export function twoStepText(summary: SecuritySummary | null): string {
  if (!summary) return '…';
  if (summary.twoStep === null) return '—';
  if (!summary.twoStep) return 'Desligada';
  return `Ativa · ${countText(summary, summary.methods, { one: 'método', many: 'métodos', zero: 'Nenhum' })}`;
}
