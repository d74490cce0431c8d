// The tool servers (MCP) of the account and the catalogue offered for them: connecting from the
// catalogue (at once, with a key, or by authorising on the site), switching, testing, removing and
// adding a server by its address. /__test/mcp/catalogo grows the catalogue for large-list tests.
import { HttpError, optionalBoolean, optionalString, sendEmpty, sendJson, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { nextId, type Store } from './store.ts';

interface CatalogueEntry {
  id: string;
  titulo: string;
  descricao: string;
  dominio: string;
  categoria: string;
  autenticacao: 'oauth' | 'chave' | 'nenhuma' | 'desconhecida';
  logo: string;
  url: string;
  curado: boolean;
  dicaDaChave?: string;
}

interface ServerRow {
  id: string;
  userId: string;
  name: string;
  titulo?: string;
  url: string;
  enabled: boolean;
  logo?: string;
  lastError?: string;
  lastTools: number | null;
}

const entry = (
  id: string,
  titulo: string,
  categoria: string,
  autenticacao: CatalogueEntry['autenticacao'],
  curado: boolean,
  extra: Partial<CatalogueEntry> = {},
): CatalogueEntry => ({
  id,
  titulo,
  descricao: `Liga o ${titulo} às tuas conversas.`,
  dominio: `${id}.example`,
  categoria,
  autenticacao,
  logo: `/api/mcp/logos/${id}.svg`,
  url: `https://mcp.${id}.example/mcp`,
  curado,
  ...extra,
});

const BASE_CATALOGUE: CatalogueEntry[] = [
  entry('notas', 'Notas Rápidas', 'produtividade', 'nenhuma', true),
  entry('cambio', 'Câmbio Aberto', 'financas', 'chave', true, { dicaDaChave: 'Encontras a chave em Conta → Chaves de API.' }),
  entry('repositorio', 'Repositório', 'programacao', 'oauth', true),
  entry('agenda', 'Agenda', 'produtividade', 'oauth', false),
  entry('metricas', 'Métricas', 'dados', 'chave', false),
  entry('nuvem', 'Nuvem Simples', 'cloud', 'nenhuma', false),
  entry('correio', 'Correio', 'comunicacao', 'desconhecida', false),
  entry('local', 'Servidor Local', 'outros', 'oauth', false),
];

interface ConnectorState {
  catalogue: CatalogueEntry[];
  servers: ServerRow[];
}

const states = new WeakMap<Store, ConnectorState>();

function stateOf(store: Store): ConnectorState {
  let state = states.get(store);
  if (!state) {
    state = { catalogue: [...BASE_CATALOGUE], servers: [] };
    states.set(store, state);
  }
  return state;
}

const TOOLS = [
  { name: 'procurar', description: 'Procura no serviço.' },
  { name: 'criar', description: 'Cria um registo.' },
  { name: 'ler', description: 'Lê um registo.' },
];

function serverView({ userId: _owner, ...row }: ServerRow): JsonObject {
  return row as unknown as JsonObject;
}

function ownServer(ctx: Ctx): ServerRow {
  const row = stateOf(ctx.svc.store).servers.find((s) => s.id === ctx.params[0] && s.userId === ctx.user.id);
  if (!row) throw new HttpError(404, 'Servidor não encontrado.');
  return row;
}

function addServer(ctx: Ctx, fields: Omit<ServerRow, 'id' | 'userId'>): ServerRow {
  const row: ServerRow = { id: nextId(ctx.svc.store, 'mcp'), userId: ctx.user.id, ...fields };
  stateOf(ctx.svc.store).servers.push(row);
  return row;
}

// The authorisation address of an "oauth" entry; the local entry answers a plain-HTTP one.
function authorizeUrl(item: CatalogueEntry): string {
  return item.id === 'local' ? 'http://127.0.0.1:9/authorize' : `https://${item.dominio}/oauth/authorize`;
}

function connect(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const id = optionalString(body, 'id');
  const chave = optionalString(body, 'chave');
  const item = stateOf(ctx.svc.store).catalogue.find((e) => e.id === id);
  if (!item) throw new HttpError(404, 'Serviço desconhecido.');
  const connected = (tools: number) => {
    addServer(ctx, { name: item.id, titulo: item.titulo, url: item.url, enabled: true, logo: item.logo, lastTools: tools });
    sendJson(ctx.res, 200, { estado: 'ligado', ferramentas: tools });
  };
  switch (item.autenticacao) {
    case 'nenhuma':
      connected(item.id === 'nuvem' ? 0 : TOOLS.length);
      return;
    case 'chave':
      if (!chave) {
        sendJson(ctx.res, 200, { estado: 'precisa-de-chave', cabecalho: 'X-Api-Key', ...(item.id === 'metricas' ? { dica: 'A chave está no painel.' } : {}) });
      } else if (chave === 'errada') {
        sendJson(ctx.res, 200, { estado: 'erro', mensagem: 'A chave foi recusada pelo serviço.' });
      } else {
        connected(TOOLS.length);
      }
      return;
    case 'oauth':
      addServer(ctx, { name: item.id, titulo: item.titulo, url: item.url, enabled: false, logo: item.logo, lastTools: null });
      sendJson(ctx.res, 200, { estado: 'autorizar', authorizeUrl: authorizeUrl(item) });
      return;
    default:
      sendJson(ctx.res, 200, { estado: 'autorizar-no-site' });
  }
}

function switchServer(ctx: Ctx): void {
  const enabled = optionalBoolean(jsonBody(ctx), 'enabled');
  if (enabled === undefined) throw new HttpError(400, 'Falta o campo enabled.');
  ownServer(ctx).enabled = enabled;
  sendJson(ctx.res, 200, { ok: true });
}

function testServer(ctx: Ctx): void {
  const row = ownServer(ctx);
  if (row.url.includes('falha')) {
    row.lastError = 'Sem resposta.';
    sendJson(ctx.res, 200, { ok: false, error: 'O servidor não respondeu a tempo.' });
    return;
  }
  delete row.lastError;
  row.lastTools = TOOLS.length;
  sendJson(ctx.res, 200, { ok: true, tools: TOOLS, toolCount: TOOLS.length });
}

function removeServer(ctx: Ctx): void {
  const row = ownServer(ctx);
  const state = stateOf(ctx.svc.store);
  state.servers = state.servers.filter((s) => s !== row);
  sendEmpty(ctx.res);
}

function addCustom(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const name = optionalString(body, 'name')?.trim() ?? '';
  const url = optionalString(body, 'url')?.trim() ?? '';
  if (!/^[a-z0-9-]{1,40}$/.test(name)) throw new HttpError(400, 'Nome inválido.');
  if (!/^https:\/\/[^/]+/.test(url)) throw new HttpError(400, 'O endereço tem de ser https.');
  const row = addServer(ctx, { name, url, enabled: true, lastTools: null });
  sendJson(ctx.res, 201, { server: serverView(row) });
}

function logo(ctx: Ctx): void {
  const initial = (ctx.params[0][0] ?? '?').toUpperCase();
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40"><rect width="40" height="40" fill="#5b7cfa"/><text x="20" y="26" font-size="18" text-anchor="middle" fill="#fff">${initial}</text></svg>`;
  ctx.res.writeHead(200, { 'content-type': 'image/svg+xml', 'cache-control': 'max-age=3600' });
  ctx.res.end(svg);
}

// {tamanho}: the catalogue grows to that many entries, the made-up ones after the base ones.
function growCatalogue(ctx: Ctx): void {
  const size = Number(jsonBody(ctx).tamanho ?? BASE_CATALOGUE.length);
  const categories = ['produtividade', 'programacao', 'dados', 'cloud', 'negocio', 'financas', 'comunicacao', 'criativo', 'conhecimento', 'ia'];
  const state = stateOf(ctx.svc.store);
  state.catalogue = [...BASE_CATALOGUE];
  for (let i = state.catalogue.length; i < size; i++) {
    state.catalogue.push(entry(`servico-${i}`, `Serviço ${i}`, categories[i % categories.length], i % 2 ? 'nenhuma' : 'chave', i % 25 === 0));
  }
  sendJson(ctx.res, 200, { itens: state.catalogue.length });
}

export const connectorRoutes: Route[] = [
  {
    method: 'GET',
    path: /^\/api\/mcp$/,
    auth: true,
    run: (ctx) =>
      sendJson(ctx.res, 200, { servers: stateOf(ctx.svc.store).servers.filter((s) => s.userId === ctx.user.id).map(serverView) }),
  },
  {
    method: 'GET',
    path: /^\/api\/mcp\/catalogo$/,
    auth: true,
    run: (ctx) => sendJson(ctx.res, 200, { itens: stateOf(ctx.svc.store).catalogue as unknown as JsonObject[] }),
  },
  { method: 'GET', path: /^\/api\/mcp\/logos\/([a-z0-9-]+)\.svg$/, auth: false, run: logo },
  { method: 'POST', path: /^\/api\/mcp\/ligar$/, auth: true, run: connect },
  { method: 'POST', path: /^\/api\/mcp$/, auth: true, run: addCustom },
  { method: 'PATCH', path: /^\/api\/mcp\/([^/]+)$/, auth: true, run: switchServer },
  { method: 'DELETE', path: /^\/api\/mcp\/([^/]+)$/, auth: true, run: removeServer },
  { method: 'POST', path: /^\/api\/mcp\/([^/]+)\/test$/, auth: true, run: testServer },
  { method: 'POST', path: /^\/__test\/mcp\/catalogo$/, auth: false, run: growCatalogue },
];
