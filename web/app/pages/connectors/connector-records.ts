// The records of the connectors page, and the rules that decide what it shows and does.

export interface ConnectorsPlatform {
  pedir(path: string, init?: RequestInit): Promise<Response>;
  urlDe(path: string): string;
  abrirNoSite(path: string): void;
}

export interface ConnectedServer {
  id: string;
  name: string;
  titulo?: string;
  url: string;
  enabled: boolean;
  logo?: string;
  lastError?: string;
  lastTools?: number | null;
}

export interface CatalogueEntry {
  id: string;
  titulo: string;
  descricao: string;
  dominio: string;
  categoria: string;
  autenticacao: string;
  logo: string;
  url: string;
  curado: boolean;
  dicaDaChave?: string;
}

export interface ServerTool {
  name: string;
  description?: string;
}

export interface ConnectReply {
  estado?: string;
  ferramentas?: number;
  cabecalho?: string;
  dica?: string;
  authorizeUrl?: string;
  mensagem?: string;
  error?: string;
}

export const authLabels: Record<string, string> = {
  oauth: 'Autorizar no site',
  chave: 'Com chave de API',
  nenhuma: 'Liga já',
};

export function displayName(server: ConnectedServer): string {
  return server.titulo || server.name;
}

function normalisedUrl(url: string): string {
  return url.replace(/\/+$/, '').toLowerCase();
}

// An entry is connected when a switched-on server has its address, up to trailing "/" and case.
export function isConnected(entry: CatalogueEntry, servers: readonly ConnectedServer[]): boolean {
  const wanted = normalisedUrl(entry.url);
  return servers.some((server) => server.enabled && normalisedUrl(server.url) === wanted);
}

// The page of the service's site where a connection is finished.
export function siteConnectPath(entryId: string): string {
  return `/settings?connect=${encodeURIComponent(entryId)}#mcp`;
}

// Only real loopback may take a plain-HTTP authorisation: "localhost" and 127.0.0.0/8.
function isLoopback(hostname: string): boolean {
  if (hostname === 'localhost') return true;
  const parts = hostname.split('.');
  return parts.length === 4 && parts[0] === '127' && parts.every((part) => /^\d{1,3}$/.test(part) && Number(part) <= 255);
}

// What a connection reply asks of the page.
export type ConnectOutcome =
  | { kind: 'site' }
  | { kind: 'connected'; text: string }
  | { kind: 'need-key'; header: string; hint: string | null }
  | { kind: 'error'; text: string };

export function connectOutcome(entry: CatalogueEntry, status: number, reply: ConnectReply): ConnectOutcome {
  if (status === 403) return { kind: 'site' };
  switch (reply.estado) {
    case undefined:
      return { kind: 'error', text: reply.error || 'Não foi possível ligar. Tenta outra vez.' };
    case 'ligado': {
      const tools = reply.ferramentas;
      const text = typeof tools === 'number' && tools !== 0 ? `${entry.titulo} ligado — ${tools} ferramentas.` : `${entry.titulo} ligado.`;
      return { kind: 'connected', text };
    }
    case 'precisa-de-chave':
      return { kind: 'need-key', header: reply.cabecalho ?? '', hint: reply.dica || entry.dicaDaChave || null };
    case 'autorizar': {
      let address: URL;
      try {
        address = new URL(reply.authorizeUrl ?? '');
      } catch {
        return { kind: 'error', text: 'O serviço devolveu um endereço de autorização inválido.' };
      }
      const safe = address.protocol === 'https:' || (address.protocol === 'http:' && isLoopback(address.hostname));
      return safe ? { kind: 'site' } : { kind: 'error', text: 'O serviço devolveu um endereço de autorização inseguro.' };
    }
    case 'autorizar-no-site':
      return { kind: 'site' };
    case 'erro':
      return { kind: 'error', text: reply.mensagem ?? 'Não foi possível ligar. Tenta outra vez.' };
    default:
      return { kind: 'error', text: reply.error || 'Não foi possível ligar. Tenta outra vez.' };
  }
}

// As the name is typed: anything but letters, digits and "-" becomes "-", all in lower case.
export function serverNameOf(typed: string): string {
  return typed.replace(/[^a-zA-Z0-9-]/g, '-').toLowerCase();
}

export function nothingFoundText(search: string, categoryLabel: string | null): string {
  let text = 'Nada encontrado';
  if (search.trim() !== '') text += ` para «${search.trim()}»`;
  if (categoryLabel) text += ` em ${categoryLabel}`;
  return `${text}.`;
}
