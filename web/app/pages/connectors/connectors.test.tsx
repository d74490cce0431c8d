import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { failedRequests, FakeService, jsonResponse } from '../../../test/fake-service';
import { currentNotices } from '../../ui/toast';
import { ConnectorsPage } from '../ConnectorsPage';
import { pageSize } from './ExploreServices';
import { firstDrawn } from './use-drawn-count';
import { connectOutcome, isConnected, nothingFoundText, serverNameOf, type CatalogueEntry, type ConnectedServer } from './connector-records';

const entry = (fields: Partial<CatalogueEntry> = {}): CatalogueEntry => ({
  id: 'cambio',
  titulo: 'Câmbio',
  descricao: 'Taxas de câmbio.',
  dominio: 'cambio.example',
  categoria: 'financas',
  autenticacao: 'chave',
  logo: '/logo.svg',
  url: 'https://mcp.cambio.example/mcp',
  curado: false,
  ...fields,
});

const server = (fields: Partial<ConnectedServer> = {}): ConnectedServer => ({
  id: 's 1/2',
  name: 'cambio',
  url: 'https://mcp.cambio.example/mcp',
  enabled: true,
  ...fields,
});

describe('connector rules', () => {
  it('count an entry as connected by a switched-on server of the same address, up to "/" and case', () => {
    expect(isConnected(entry(), [server({ url: 'HTTPS://MCP.Cambio.example/mcp//' })])).toBe(true);
    expect(isConnected(entry(), [server({ enabled: false })])).toBe(false);
    expect(isConnected(entry(), [server({ url: 'https://outro.example/mcp' })])).toBe(false);
  });

  it.each([
    ['403 sends to the site', 403, { estado: 'ligado' }, { kind: 'site' }],
    ['no state', 200, { error: 'Recusado.' }, { kind: 'error', text: 'Recusado.' }],
    ['no state, no error', 500, {}, { kind: 'error', text: 'Não foi possível ligar. Tenta outra vez.' }],
    ['connected with tools', 200, { estado: 'ligado', ferramentas: 3 }, { kind: 'connected', text: 'Câmbio ligado — 3 ferramentas.' }],
    ['connected without tools', 200, { estado: 'ligado', ferramentas: 0 }, { kind: 'connected', text: 'Câmbio ligado.' }],
    ['key with its own hint', 200, { estado: 'precisa-de-chave', cabecalho: 'X-Key', dica: 'No painel.' }, { kind: 'need-key', header: 'X-Key', hint: 'No painel.' }],
    ['key with the entry hint', 200, { estado: 'precisa-de-chave', cabecalho: 'X-Key' }, { kind: 'need-key', header: 'X-Key', hint: 'Na conta.' }],
    ['https authorisation', 200, { estado: 'autorizar', authorizeUrl: 'https://any.example/a' }, { kind: 'site' }],
    ['localhost over http', 200, { estado: 'autorizar', authorizeUrl: 'http://localhost:9/a' }, { kind: 'site' }],
    ['127.0.0.1 over http', 200, { estado: 'autorizar', authorizeUrl: 'http://127.0.0.1/a' }, { kind: 'site' }],
    ['a host named 127.evil', 200, { estado: 'autorizar', authorizeUrl: 'http://127.evil.example/a' }, { kind: 'error', text: 'O serviço devolveu um endereço de autorização inseguro.' }],
    ['another http host', 200, { estado: 'autorizar', authorizeUrl: 'http://example.com/a' }, { kind: 'error', text: 'O serviço devolveu um endereço de autorização inseguro.' }],
    ['not an address', 200, { estado: 'autorizar', authorizeUrl: 'nada' }, { kind: 'error', text: 'O serviço devolveu um endereço de autorização inválido.' }],
    ['authorise on the site', 200, { estado: 'autorizar-no-site' }, { kind: 'site' }],
    ['service error', 200, { estado: 'erro', mensagem: 'Chave recusada.' }, { kind: 'error', text: 'Chave recusada.' }],
  ])('turn a connection reply into what to do: %s', (_case, status, reply, outcome) => {
    expect(connectOutcome(entry({ dicaDaChave: 'Na conta.' }), status, reply)).toEqual(outcome);
  });

  it('shape the typed server name and the empty text', () => {
    expect(serverNameOf('Meu Servidor!')).toBe('meu-servidor-');
    expect(nothingFoundText('  xyz ', 'Finanças')).toBe('Nada encontrado para «xyz» em Finanças.');
    expect(nothingFoundText('', null)).toBe('Nada encontrado.');
  });
});

function renderPage(service: FakeService, open = vi.fn()) {
  render(<ConnectorsPage plataforma={{ pedir: service.fetch, urlDe: (p) => `http://fake.service${p}`, abrirNoSite: open }} />);
  return open;
}

// Draws frame after frame until the page asks for no more.
// Runs the page's frames until it asks for none. The first frame may be asked for a moment after the
// cards show (the render that shows them ran outside the test's act), so it is waited for first.
async function drawFrames(): Promise<void> {
  await waitFor(() => expect(vi.getTimerCount()).toBeGreaterThan(0));
  for (let k = 0; vi.getTimerCount() > 0; k++) {
    if (k === 100) throw new Error('the page never stops asking for frames');
    act(() => void vi.advanceTimersToNextFrame());
  }
}

const chips = () => [...document.querySelectorAll('.vb-lig-chip')].map((c) => c.textContent);

describe('the connectors page', () => {
  it('counts entries per category for the search, and names both filters when nothing passes', async () => {
    const itens = [entry(), entry({ id: 'notas', titulo: 'Notas', categoria: 'produtividade', curado: true, url: 'https://n/mcp' })];
    const service = new FakeService()
      .on('GET', '/api/mcp', () => jsonResponse({ servers: [] }))
      .on('GET', '/api/mcp/catalogo', () => jsonResponse({ itens }));
    renderPage(service);
    await waitFor(() => expect(chips()).toEqual(['Todos 2', 'Produtividade 1', 'Finanças 1']));
    expect(document.querySelector('#vb-lig-ligados')).toBeNull();
    expect([...document.querySelectorAll('.vb-lig-subtitulo')].map((h) => h.textContent)).toEqual(['Destaques', 'Todos os serviços']);
    fireEvent.click(screen.getByText('Finanças 1'));
    fireEvent.change(screen.getByLabelText('Procurar serviços'), { target: { value: 'zzz' } });
    expect(chips()).toEqual(['Todos 0']);
    expect(document.querySelector('.vb-lig-vazio p')?.textContent).toBe('Nada encontrado para «zzz» em Finanças.');
  });

  it('puts a switch back and says so when the service refuses it, with the id encoded in the path', async () => {
    const service = new FakeService()
      .on('GET', '/api/mcp', () => jsonResponse({ servers: [server()] }))
      .on('GET', '/api/mcp/catalogo', () => jsonResponse({ itens: [] }))
      .on('PATCH', /^\/api\/mcp\//, () => jsonResponse({ error: 'x' }, { status: 500 }));
    renderPage(service);
    const toggle = await screen.findByLabelText<HTMLInputElement>('cambio: ligado');
    fireEvent.click(toggle);
    await waitFor(() => expect(currentNotices().some((n) => n.message === 'Não foi possível mudar. Tenta outra vez.')).toBe(true));
    expect(screen.getByLabelText<HTMLInputElement>('cambio: ligado').checked).toBe(true);
    expect(service.requests.find((r) => r.method === 'PATCH')?.path).toBe('/api/mcp/s%201%2F2');
    expect(document.querySelector('.vb-lig-vazio p')?.textContent).toBe('Nada encontrado.');
  });

  it('keeps each connection busy on its own', async () => {
    const pending: ((r: Response) => void)[] = [];
    const itens = [entry(), entry({ id: 'notas', titulo: 'Notas', url: 'https://n/mcp' })];
    const service = new FakeService()
      .on('GET', '/api/mcp', () => jsonResponse({ servers: [] }))
      .on('GET', '/api/mcp/catalogo', () => jsonResponse({ itens }))
      .on('POST', '/api/mcp/ligar', () => new Promise<Response>((done) => pending.push(done)));
    renderPage(service);
    fireEvent.click(await screen.findByLabelText('Ligar Câmbio'));
    fireEvent.click(screen.getByLabelText('Ligar Notas'));
    await waitFor(() => expect(pending).toHaveLength(2));
    pending[1](jsonResponse({ estado: 'erro', mensagem: 'Não.' }));
    await waitFor(() => expect(screen.getByLabelText<HTMLButtonElement>('Ligar Notas').disabled).toBe(false));
    expect(screen.getByLabelText<HTMLButtonElement>('Ligar Câmbio').disabled).toBe(true);
  });

  it.each(failedRequests('Sem ligação ao servidor.', 'Catálogo em manutenção.'))('blames the connection for a connection only: %s', async (_case, answer, text) => {
    const service = new FakeService()
      .on('GET', '/api/mcp', () => jsonResponse({ servers: [] }))
      .on('GET', '/api/mcp/catalogo', () => jsonResponse({ itens: [entry()] }))
      .on('POST', '/api/mcp/ligar', answer);
    renderPage(service);
    fireEvent.click(await screen.findByLabelText('Ligar Câmbio'));
    await waitFor(() => expect(currentNotices().some((n) => n.message === text)).toBe(true));
  });

  it('draws a long catalogue a screenful at a time, up to the page, and starts again for a search', async () => {
    const itens = Array.from({ length: 130 }, (_, i) =>
      entry({ id: `s${i}`, titulo: `Serviço ${i}`, url: `https://s${i}/mcp`, curado: i < 5 }),
    );
    const service = new FakeService()
      .on('GET', '/api/mcp', () => jsonResponse({ servers: [] }))
      .on('GET', '/api/mcp/catalogo', () => jsonResponse({ itens }));
    // The frames are the test's: on a busy machine real ones come late and each costs more.
    vi.useFakeTimers({ toFake: ['requestAnimationFrame', 'cancelAnimationFrame'] });
    renderPage(service);
    const cards = () => document.querySelectorAll('.vb-lig-cartao').length;
    await waitFor(() => expect(cards()).toBeGreaterThan(0));
    expect(cards()).toBe(firstDrawn);
    // The five featured and the first page of the rest, however many frames it takes.
    await drawFrames();
    expect(cards()).toBe(5 + pageSize);
    expect(screen.getByText('Mostrar mais (65)')).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Procurar serviços'), { target: { value: '1' } });
    expect(cards()).toBe(firstDrawn);
    // Every title holding a 1: 1, 10 to 19, 21 to 91 by tens, 100 to 129.
    await drawFrames();
    expect(cards()).toBe(49);
  });
});
