// The settings dialog in the real application against the stand-in service: Control+"," opens it;
// a search for "tema" leads to the appearance rows, whose monospaced font reaches the message
// bubbles and survives a restart; "Sobre ti" is saved to the account; a memory is added and
// forgotten; the work preferences change their approval mode and revoke a saved site; a service
// that asks for a key is connected, and an authorisation address that is none is blamed on the
// service; the activity page exports its record to disk; the library lists, finds and deletes
// documents; and a password change signs the app out and forgets the stored credential.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { control, createTestUser, eventually, onElement, restartApp, serviceUrl, signIn, startApp, waitForComposer, type AppSession } from './harness';
import { openDialog } from './downloads';
import { threadPage } from './thread';

const email = `definicoes-${Date.now()}@vebochat.test`;

async function api<T>(token: string, path: string): Promise<T> {
  const response = await fetch(`${serviceUrl}${path}`, { headers: { authorization: `Bearer ${token}` } });
  return (await response.json()) as T;
}

async function requests(path: string, method: string): Promise<{ body: Record<string, unknown> }[]> {
  const response = await fetch(`${serviceUrl}/__test/requests?path=${encodeURIComponent(path)}&method=${method}`);
  return ((await response.json()) as { requests: { body: Record<string, unknown> }[] }).requests;
}

describe('settings dialog', () => {
  let app: AppSession;
  let token: string;
  const { until, page, send } = threadPage(() => app);

  // Clicks the first enabled element under `selector` whose text or accessible name holds `text`.
  const click = (selector: string, text: string) =>
    until(
      `(() => {
        const hit = [...document.querySelectorAll(${JSON.stringify(selector)})].find((e) => !e.disabled &&
          ((e.textContent ?? '').includes(${JSON.stringify(text)}) || (e.getAttribute('aria-label') ?? '').includes(${JSON.stringify(text)})));
        hit?.click();
        return !!hit;
      })()`,
      `no ${selector} "${text}" to click`,
    );

  // Sets a field's value the way typing does, so React hears of it.
  const fill = (selector: string, text: string) =>
    until(
      `(() => {
        const field = document.querySelector(${JSON.stringify(selector)});
        if (!field) return false;
        const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
        Object.getOwnPropertyDescriptor(prototype, 'value').set.call(field, ${JSON.stringify(text)});
        field.dispatchEvent(new Event('input', { bubbles: true }));
        return true;
      })()`,
      `no field ${selector}`,
    );

  const dialogOpen = `document.querySelector('dialog.vb-preferences-dialog')?.open`;
  const heading = `document.querySelector('.vb-preferences-header h2')?.textContent`;
  const openSection = async (label: string) => {
    await click('.vb-preferences-nav button', label);
    await until(`${heading} === ${JSON.stringify(label)}`, `the section ${label} did not open`);
  };
  const openWithShortcut = async () => {
    // A click first, so the window holds the keyboard even where an earlier app's window was last active
    // (where something covers the composer, the window already has had a click).
    await onElement(app.browser, '.vb-composer-input', (composer) => composer.click()).catch(() => {});
    await app.browser.keys(['Control', ',']);
    await until(dialogOpen, 'Control+, did not open the settings');
  };
  const close = async () => {
    await click('.vb-preferences-close', 'Fechar definições');
    await until(`!${dialogOpen}`, 'the settings did not close');
  };

  beforeAll(async () => {
    token = await createTestUser(email, 'Teste Definições');
    await control('/__test/work/preferences', { email, sites: [{ origem: 'https://loja.example' }] });
    app = await startApp();
    await signIn(app, token);
  });
  afterAll(async () => {
    if (app) await app.close();
  });

  it('opens with Control+"," and finds the appearance rows by "tema"; the font reaches the bubbles', async () => {
    await openWithShortcut();
    expect(await page(heading)).toBe('Perfil');
    await fill('.vb-preferences-search input', 'tema');
    await until(
      `[...document.querySelectorAll('.vb-preferences-nav button')].map((b) => b.textContent).join('|') === 'Aparência'`,
      'the search did not narrow the list to the appearance section',
    );
    await openSection('Aparência');
    await click('[data-definicao="appearance.letra"] .vb-model-trigger', 'Tipo de letra');
    await click('.vb-select-option', 'Monoespaçada');
    await until(`document.documentElement.dataset.chatFont === 'mono'`, 'the font attribute did not change');
    await close();

    await send('Uma mensagem em letra fixa');
    const font = await page<string>(`getComputedStyle(document.querySelector('.vb-bubble-user')).fontFamily`);
    expect(font).toContain('monospace');
  });

  it('saves "Sobre ti" to the account from the save bar', async () => {
    await openWithShortcut();
    await openSection('Perfil');
    await fill('textarea[aria-label="Sobre ti"]', 'Sou engenheira e gosto de respostas curtas.');
    await click('.vb-preferences-savebar button', 'Guardar');
    await until(
      `document.querySelector('.vb-preferences-saved')?.textContent === 'Alterações guardadas na tua conta.'`,
      'the save did not report success',
    );
    expect(await page(`!!document.querySelector('.vb-preferences-savebar')`)).toBe(false);
    const [patch] = await requests('/api/settings', 'PATCH');
    expect(patch.body).toEqual({ aboutUser: 'Sou engenheira e gosto de respostas curtas.', customInstructions: '' });
    const { settings } = await api<{ settings: { aboutUser: string } }>(token, '/api/settings');
    expect(settings.aboutUser).toBe('Sou engenheira e gosto de respostas curtas.');
  });

  it('adds a memory and forgets it', async () => {
    await openSection('Personalização');
    await fill('#vb-memoria-nova', 'Prefiro exemplos em TypeScript.');
    await click('.vb-def-acrescentar button', 'Lembrar');
    await until(
      `document.querySelector('.vb-def-lista-texto')?.textContent === 'Prefiro exemplos em TypeScript.'`,
      'the memory was not listed',
    );
    // The list may show the memory before the service has answered its request.
    await eventually(async () => (await api<{ memories: unknown[] }>(token, '/api/memories')).memories).toHaveLength(1);
    await click('.vb-def-icone', 'Esquecer: Prefiro exemplos em TypeScript.');
    await until(`!document.querySelector('.vb-def-lista-texto')`, 'the memory stayed listed');
    await until(`document.querySelector('[data-definicao="personalization.memorias"]').textContent.includes('Ainda não aprendi nada')`, 'no empty note');
    await eventually(async () => (await api<{ memories: unknown[] }>(token, '/api/memories')).memories).toHaveLength(0);
  });

  it('changes the approval mode and revokes a saved site in the VeboWork section', async () => {
    await openSection('VeboWork');
    await click('[data-definicao="vebowork.aprovacao"] label', 'Automático');
    await until(`document.querySelector('input[value="automatico"]')?.checked`, 'the approval mode did not change');
    expect((await api<{ modoAprovacao: string }>(token, '/api/work/preferences')).modoAprovacao).toBe('automatico');
    await click('[data-definicao="vebowork.permissoes"] button', 'Revogar https://loja.example');
    await until(
      `document.querySelector('[data-definicao="vebowork.permissoes"]').textContent.includes('Nenhum.')`,
      'the saved site stayed listed',
    );
    expect((await api<{ sites: unknown[] }>(token, '/api/work/preferences')).sites).toEqual([]);
    await close();
  });

  // The stand-in service has no update feed to give: it answers 404, which is no fault of the connection.
  it('says the update feed was not found, not that the connection failed', async () => {
    await openWithShortcut();
    await openSection('Esta aplicação');
    await click('[data-definicao="app.atualizacoes"] button', 'Consultar atualizações');
    const note = `document.querySelector('[data-definicao="app.atualizacoes"] [role="alert"]')?.textContent`;
    // The start's own silent check may run meanwhile, and hides the note while it does.
    await eventually(() => page(note)).toBe('Não foi possível procurar atualizações: o servidor de atualizações não tem a lista de versões (erro 404).');
    await close();
  });

  it('connects a catalogue service that asks for a key, through the key dialog', async () => {
    await openWithShortcut();
    await openSection('Ligações');
    await click('.vb-lig-ligar', 'Ligar Câmbio Aberto');
    await until(`document.querySelector('.vb-lig-modal')?.textContent.includes('Chave (X-Api-Key)')`, 'the key dialog did not open');
    await fill('.vb-lig-modal input[type="password"]', 'chave-secreta');
    await click('.vb-lig-modal button[type="submit"]', 'Ligar');
    await until(`!document.querySelector('.vb-lig-modal')`, 'the key dialog stayed open');
    await until(
      `[...document.querySelectorAll('.vb-toast')].some((t) => t.textContent.includes('Câmbio Aberto ligado — 3 ferramentas.'))`,
      'no notice of the connection',
    );
    await until(`document.querySelector('.vb-lig-ligado .vb-lig-nome')?.textContent === 'Câmbio Aberto'`, 'the server is not listed');
    const { servers } = await api<{ servers: { name: string; enabled: boolean }[] }>(token, '/api/mcp');
    expect(servers).toMatchObject([{ name: 'cambio', enabled: true }]);
    const connect = (await requests('/api/mcp/ligar', 'POST')).at(-1);
    expect(connect?.body).toEqual({ id: 'cambio', chave: 'chave-secreta' });
  });

  // The page acts on the reply's "estado" whatever its status but 403, so a failure the stand-in
  // is told to answer can carry an authorisation address that is none.
  it('says an authorisation address that is none is the service’s fault, not the connection’s', async () => {
    await control('/__test/fail', { path: '/api/mcp/ligar', method: 'POST', status: 400, body: { estado: 'autorizar', authorizeUrl: 'nada' } });
    await click('.vb-lig-ligar', 'Ligar Agenda');
    await until(
      `[...document.querySelectorAll('.vb-toast')].some((t) => t.textContent.includes('O serviço devolveu um endereço de autorização inválido.'))`,
      'no notice of the unusable address',
    );
    expect(await page(`[...document.querySelectorAll('.vb-toast')].some((t) => t.textContent.includes('Sem ligação'))`)).toBe(false);
  });

  it('opens the activity page from the profile section and exports its record to disk', async () => {
    await openSection('Perfil');
    await click('[data-definicao="general.atividade"] button', 'Ver atividade');
    await until(`!${dialogOpen} && document.querySelector('.vb-profile-name')?.textContent === 'Teste Definições'`, 'the profile page did not show');
    expect(await page(`document.querySelectorAll('.vb-profile-day').length`)).toBe(365);
    const folder = mkdtempSync(join(tmpdir(), 'vebo-atividade-'));
    const target = join(folder, 'atividade.json');
    // The system save dialog: type the whole path over the suggested name.
    await openDialog(app, () => click('.vb-profile-footer button', 'Exportar atividade'));
    execFileSync('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
    execFileSync('xdotool', ['type', '--delay', '5', target]);
    execFileSync('xdotool', ['key', 'Return']);
    await app.browser.waitUntil(async () => existsSync(target), { timeout: 10_000, timeoutMsg: 'the activity file was not written' });
    const zone = await page<string>('Intl.DateTimeFormat().resolvedOptions().timeZone');
    const served = await api<unknown>(token, `/api/profile/activity?timeZone=${encodeURIComponent(zone)}`);
    await app.browser.waitUntil(async () => readFileSync(target, 'utf8') === JSON.stringify(served, null, 2), {
      timeout: 5_000,
      timeoutMsg: 'the file does not hold the record as the service sent it',
    });
    rmSync(folder, { recursive: true, force: true });
  });

  it('keeps the monospaced font across a restart', async () => {
    app = await restartApp(app);
    await waitForComposer(app);
    expect(await page(`document.documentElement.dataset.chatFont`)).toBe('mono');
    await openWithShortcut();
    await openSection('Aparência');
    expect(await page(`document.querySelector('[data-definicao="appearance.letra"] .vb-model-trigger').getAttribute('aria-label')`)).toBe(
      'Tipo de letra: Monoespaçada',
    );
  });

  it('lists, searches and deletes documents on the library page', async () => {
    await control('/__test/documents', {
      email,
      documents: [
        { title: 'Relatório anual', fileName: 'relatorio.pdf', bytes: 1_048_577, chunkCount: 12 },
        { title: 'Notas de reunião', fileName: 'notas.txt', bytes: 100, status: 'embedding' },
      ],
    });
    await close();
    await click('.vb-nav-item', 'Biblioteca');
    await until(`document.querySelector('.vb-lib-count')?.textContent === '2 documentos'`, 'the library did not list the documents');
    const metas = await page<string[]>(`[...document.querySelectorAll('.vb-lib-meta')].map((e) => e.textContent)`);
    expect(metas[0]).toMatch(/^1\.0 MB · 12 excertos · \d\d\/\d\d\/\d{4}$/);
    expect(metas[1]).toMatch(/^1 KB · \d\d\/\d\d\/\d{4}$/);
    expect(await page(`[...document.querySelectorAll('.vb-lib-badge')].map((e) => e.textContent)`)).toEqual(['indexado', 'a indexar']);
    await fill('.vb-lib-search input', 'pdf');
    await until(`document.querySelector('.vb-lib-count')?.textContent === '1 documentos'`, 'the search did not find by file name');
    await click('.vb-lib-item button', 'Apagar');
    await click('.vb-lib-item button', 'Apagar mesmo?');
    await until(`document.querySelector('.vb-lib-count')?.textContent === '0 documentos'`, 'the document stayed listed');
    expect((await api<{ documents: unknown[] }>(token, '/api/documents')).documents).toHaveLength(1);
    await openWithShortcut();
  });

  it('signs out and forgets the stored credential after a password change', async () => {
    await openSection('Conta');
    await fill('input[aria-label="Password atual"]', 'qualquer-coisa');
    await fill('input[aria-label="Password nova (mín. 15 caracteres)"]', 'uma-password-bem-longa');
    await fill('input[aria-label="Repete a password nova"]', 'uma-password-bem-longa');
    // The notice shows for under a second before the app signs out, less than a poll may take on
    // a busy machine: the page notes each text it shows.
    await page(`void new MutationObserver(() => {
      const shown = document.querySelector('.vb-settings-pw-ok')?.textContent;
      if (shown) (window.vbPwOk ??= new Set()).add(shown);
    }).observe(document.body, { subtree: true, childList: true, characterData: true })`);
    await click('[data-definicao="account.password"] button', 'Guardar password');
    await until(
      `window.vbPwOk?.has('Password alterada. A autorizar novamente…')`,
      'the change did not report success',
    );
    await until(`!document.querySelector('.vb-composer-input') && !${dialogOpen}`, 'the app did not sign out', 10_000);
    expect(await app.bridge('token_get')).toEqual({ ok: null });
    expect((await fetch(`${serviceUrl}/api/me`, { headers: { authorization: `Bearer ${token}` } })).status).toBe(401);
  });
});
