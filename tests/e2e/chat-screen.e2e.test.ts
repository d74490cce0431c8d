// The chat screen in the real application against the stand-in service: a new conversation with a
// chosen model and reasoning level and an attachment, then renaming, grouping, archiving and
// deleting it from the sidebar; the unsent text kept across conversations and a restart; a new
// conversation's title while its reply streams; deleting the open conversation on a slow service; and
// an account or a conversation the service answers with an error, which does not blame the connection.
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  control,
  createTestUser,
  endInstance,
  fillField,
  reloadPage,
  serviceUrl,
  signIn,
  startApp,
  waitForComposer,
  type AppSession,
} from './harness';

interface Summary {
  id: string;
  title: string;
  groupId: string | null;
}

async function api<T>(token: string, path: string): Promise<{ status: number; body: T }> {
  const response = await fetch(`${serviceUrl}${path}`, { headers: { authorization: `Bearer ${token}` } });
  return { status: response.status, body: (response.status === 204 ? null : await response.json()) as T };
}

// Runs in the page: clicks the first element matching the selector whose text includes `text`.
async function clickText(app: AppSession, selector: string, text: string): Promise<void> {
  await app.browser.waitUntil(
    async () =>
      app.browser.execute(
        (s: string, t: string) => {
          const hit = [...document.querySelectorAll<HTMLElement>(s)].find((e) => (e.textContent ?? '').includes(t));
          hit?.click();
          return !!hit;
        },
        selector,
        text,
      ),
    { timeout: 10_000, timeoutMsg: `nothing to click: ${selector} "${text}"` },
  ).catch(async (error: Error) => {
    const shown = await app.browser.execute(() => document.body.innerText.replace(/\s+/g, ' ').slice(0, 600));
    throw new Error(`${error.message}; the page shows: ${shown}`);
  });
}

// Opens the menu of the sidebar row that shows `title`.
async function openRowMenu(app: AppSession, title: string): Promise<void> {
  await app.browser.waitUntil(
    async () =>
      app.browser.execute((t: string) => {
        const row = [...document.querySelectorAll('.vb-conversation-row')].find((r) =>
          (r.querySelector('.vb-conversation-title')?.textContent ?? '').includes(t),
        );
        row?.querySelector<HTMLElement>('.vb-conversation-menu')?.click();
        return !!row;
      }, title),
    { timeout: 10_000, timeoutMsg: `no sidebar row "${title}"` },
  ).catch(async (error: Error) => {
    const shown = await app.browser.execute(() => document.querySelector('.vb-conversation-list')?.textContent?.slice(0, 1500));
    throw new Error(`${error.message}; the sidebar shows: ${shown}`);
  });
}

// Types into the focused inline field and leaves it.
async function typeAndLeave(app: AppSession, selector: string, text: string): Promise<void> {
  await app.browser.waitUntil(async () => app.browser.execute((s: string) => !!document.querySelector(s), selector));
  await app.browser.execute(
    (s: string, t: string) => {
      const field = document.querySelector<HTMLInputElement>(s)!;
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, t);
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.blur();
    },
    selector,
    text,
  );
}

// The web process may still be writing its caches when the folder goes: remove it again.
async function closeApp(app: AppSession): Promise<void> {
  await app.close().catch(() => rmSync(app.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }));
}

async function conversations(token: string, archived = false): Promise<Summary[]> {
  return (await api<{ conversations: Summary[] }>(token, `/api/conversations${archived ? '?archived=true' : ''}`)).body
    .conversations;
}

describe('the chat screen', () => {
  let app: AppSession;
  let token: string;

  beforeAll(async () => {
    token = await createTestUser(`chat-${Date.now()}@vebochat.test`, 'Teste Chat');
    app = await startApp();
    await signIn(app, token);
  });
  afterAll(async () => {
    if (app) await closeApp(app);
  });

  it('sends a new conversation with a model, a reasoning level and a file, then manages it from the sidebar', async () => {
    const { browser } = app;
    // Model and reasoning level.
    // One press opens the panel, right after sign-in.
    await clickText(app, '.vb-seletor-pastilha', 'Auto');
    await clickText(app, '.vb-seletor-opcao', 'Vebo Ruvel 1');
    await clickText(app, '.vb-seletor-pastilha', 'Vebo Ruvel 1');
    await browser.execute(() => {
      const slider = document.querySelector<HTMLElement>('.vb-seletor-pista')!;
      slider.focus();
      slider.dispatchEvent(new KeyboardEvent('keydown', { key: 'End', bubbles: true }));
    });
    expect(await browser.execute(() => document.querySelector('.vb-seletor-pastilha')?.getAttribute('aria-label'))).toBe(
      'Modelo: Vebo Ruvel 1, raciocínio Máximo',
    );
    await browser.execute(() => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));

    // A file dropped on the composer is uploaded and shown as a chip.
    await browser.execute(() => {
      const data = new DataTransfer();
      data.items.add(new File(['linha um\n'], 'notas.txt', { type: 'text/plain' }));
      const box = document.querySelector('.vb-composer')!;
      box.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    });
    await browser.waitUntil(async () =>
      browser.execute(() => !!document.querySelector('.vb-anexo .vb-anexo-remover')),
    );

    // Send.
    await fillField(browser, '.vb-composer-input', 'Planear umas férias na Madeira');
    await clickText(app, '.vb-composer-send', '');
    // The press sends once the conversation is made: wait for the request, not only the press.
    let sent: { requests: { body: Record<string, unknown> }[] } = { requests: [] };
    await browser.waitUntil(async () => {
      sent = (await (await fetch(`${serviceUrl}/__test/requests?path=/api/chat&method=POST`)).json()) as typeof sent;
      return sent.requests.length > 0;
    });
    const body = sent.requests.at(-1)?.body ?? {};
    expect(body).toMatchObject({ model: 'mock/vebo-ruvel-1', reasoning: 'max' });
    expect(body.attachmentIds).toHaveLength(1);

    // The new conversation shows in the sidebar with its title.
    let conversation: Summary | undefined;
    await browser.waitUntil(async () => {
      conversation = (await conversations(token))[0];
      return !!conversation && conversation.title !== 'New chat';
    });
    const title = conversation!.title;
    await browser.waitUntil(async () =>
      browser.execute((t: string) => [...document.querySelectorAll('.vb-conversation-title')].some((e) => e.textContent === t), title),
      { timeout: 15_000, timeoutMsg: `the sidebar never showed "${title}"` },
    );

    // Rename.
    await openRowMenu(app, title);
    await clickText(app, '.vb-ctx-item', 'Renomear');
    await typeAndLeave(app, '.vb-conversation-row .vb-rename-input', 'Férias 2027');
    await browser.waitUntil(async () => (await conversations(token))[0]?.title === 'Férias 2027');

    // A new group, then move the conversation into it.
    await openRowMenu(app, 'Férias 2027');
    await clickText(app, '.vb-ctx-item', 'Novo grupo');
    await typeAndLeave(app, '.vb-group-list .vb-rename-input', 'Viagens');
    await browser.waitUntil(async () => browser.execute(() => !!document.querySelector('.vb-group-row')));
    await browser.execute(() => document.querySelector<HTMLElement>('.vb-group-row')?.click());
    await openRowMenu(app, 'Férias 2027');
    await clickText(app, '.vb-ctx-item', 'Mover para grupo');
    await clickText(app, '.vb-ctx-subitem', 'Viagens');
    await browser.waitUntil(async () => !!(await conversations(token))[0]?.groupId);

    // Archive: it leaves the list and the service's list.
    await openRowMenu(app, 'Férias 2027');
    await clickText(app, '.vb-ctx-item', 'Arquivar');
    await browser.waitUntil(async () => (await conversations(token, true)).some((c) => c.id === conversation!.id));

    // Delete it from the archived view, with the second press.
    await clickText(app, '.vb-user', '');
    await clickText(app, '.vb-usermenu-item', 'Conversas arquivadas');
    await openRowMenu(app, 'Férias 2027');
    await clickText(app, '.vb-ctx-item', 'Apagar');
    await clickText(app, '.vb-ctx-item', 'Apagar mesmo?');
    await browser.waitUntil(async () => (await api(token, `/api/conversations/${conversation!.id}`)).status === 404);
    await clickText(app, '.vb-archived-back', 'Arquivadas');
  });

  it('keeps the unsent text across conversations and a restart', async () => {
    const { browser } = app;
    // Two conversations to switch between.
    for (const prompt of ['Primeira conversa de teste', 'Segunda conversa de teste']) {
      await browser.execute(() => document.querySelector<HTMLElement>('.vb-new-conversation')?.click());
      await fillField(browser, '.vb-composer-input', prompt);
      await browser.keys('Enter');
      await browser.waitUntil(async () => (await conversations(token)).some((c) => c.title.startsWith(prompt.split(' ')[0])));
    }
    const [second, first] = await conversations(token);
    await browser.execute((id: string) => {
      const rows = [...document.querySelectorAll<HTMLElement>('.vb-conversation')];
      rows.find((r) => r.textContent?.includes(id))?.click();
    }, first.title);
    await browser.waitUntil(async () => (await browser.getTitle()).startsWith(first.title));
    await fillField(browser, '.vb-composer-input', 'um rascunho por enviar');
    await clickText(app, '.vb-conversation', second.title);
    await browser.waitUntil(async () => (await browser.getTitle()).startsWith(second.title));
    expect(await browser.execute(() => document.querySelector<HTMLTextAreaElement>('.vb-composer-input')?.value)).toBe(
      'um rascunho por enviar',
    );

    // Restart on the same application data (the credential stays in the session keyring).
    const saved = mkdtempSync(join(tmpdir(), 'vebo-chat2-'));
    // Quit first, so the web view's storage is written out, then copy the data and clean up.
    // The app quits with its window, so the session's end may report the window gone.
    await browser.deleteSession().catch(() => {});
    await endInstance(app.env);
    cpSync(app.dataDir, saved, { recursive: true });
    await closeApp(app);
    app = await startApp({ prepare: (dataDir) => cpSync(saved, dataDir, { recursive: true }) });
    rmSync(saved, { recursive: true, force: true });
    await waitForComposer(app);
    await clickText(app, '.vb-conversation', first.title);
    await app.browser.waitUntil(async () =>
      app.browser.execute(() => document.querySelector<HTMLTextAreaElement>('.vb-composer-input')?.value === 'um rascunho por enviar'),
      { timeout: 10_000, timeoutMsg: 'the unsent text did not survive the restart' },
    );
  });

  it('shows a new conversation with its title in the sidebar and the header while the reply streams', async () => {
    const { browser } = app;
    await control('/__test/delay', { eventMs: 400 });
    try {
      await browser.execute(() => document.querySelector<HTMLElement>('.vb-new-conversation')?.click());
      await fillField(browser, '.vb-composer-input', 'Uma sopa de legumes para o jantar');
      await browser.keys('Enter');
      let title = '';
      await browser.waitUntil(async () => {
        title = (await conversations(token))[0]?.title ?? '';
        return title.startsWith('Uma sopa');
      });
      const shown = await browser.waitUntil(
        async () =>
          browser.execute((t: string) => {
            const rows = [...document.querySelectorAll('.vb-sidebar .vb-conversation-title')];
            const inSidebar = rows.some((e) => e.textContent === t);
            const inHeader = document.querySelector('.vb-header-title')?.textContent === t;
            return inSidebar && inHeader ? { streaming: !!document.querySelector('.vb-composer-stop') } : false;
          }, title),
        { timeout: 15_000, timeoutMsg: `the title "${title}" did not show in the sidebar and the header` },
      );
      expect(shown).toEqual({ streaming: true });
    } finally {
      await control('/__test/delay', { eventMs: 5 });
    }
    await browser.waitUntil(async () => browser.execute(() => !document.querySelector('.vb-composer-stop')));
  });

  it('deletes the open conversation from the sidebar and keeps it out when the service is slow to answer', async () => {
    const { browser } = app;
    const [open] = await conversations(token);
    await clickText(app, '.vb-conversation', open.title);
    await browser.waitUntil(async () => (await browser.getTitle()).startsWith(open.title));
    // Nothing else asks for the list meanwhile: no reply is being written.
    await browser.waitUntil(async () => browser.execute(() => !document.querySelector('.vb-composer-stop')));
    await new Promise((done) => setTimeout(done, 500));
    const held = 2000;
    await control('/__test/hold', { path: `/api/conversations/${open.id}`, method: 'DELETE', ms: held });
    // Notes whether the row shows again once it has gone.
    await browser.execute((t: string) => {
      const w = window as unknown as { vbGone?: boolean; vbBack?: boolean };
      const sidebar = document.querySelector('.vb-sidebar')!;
      new MutationObserver(() => {
        const shown = [...sidebar.querySelectorAll('.vb-conversation-title')].some((e) => e.textContent === t);
        if (!shown) w.vbGone = true;
        else if (w.vbGone) w.vbBack = true;
      }).observe(sidebar, { subtree: true, childList: true, characterData: true });
    }, open.title);
    await openRowMenu(app, open.title);
    await clickText(app, '.vb-ctx-item', 'Apagar');
    const pressedAt = Date.now();
    await clickText(app, '.vb-ctx-item', 'Apagar mesmo?');
    await browser.waitUntil(async () => (await api(token, `/api/conversations/${open.id}`)).status === 404, {
      timeout: held + 10_000,
    });
    const logged = async (query: string) =>
      ((await (await fetch(`${serviceUrl}/__test/requests?${query}`)).json()) as { requests: { at: string }[] }).requests
        .map((r) => Date.parse(r.at))
        .filter((at) => at >= pressedAt);
    const [deletedAt] = await logged(`path=/api/conversations/${open.id}&method=DELETE`);
    // The list is asked for again once the delete is answered, and not before.
    await browser.waitUntil(async () => (await logged('path=/api/conversations&method=GET')).length > 0);
    expect((await logged('path=/api/conversations&method=GET')).every((at) => at >= deletedAt + held)).toBe(true);
    await new Promise((done) => setTimeout(done, 500));
    const seen = await browser.execute(() => {
      const w = window as unknown as { vbGone?: boolean; vbBack?: boolean };
      return { gone: w.vbGone ?? false, back: w.vbBack ?? false };
    });
    expect(seen).toEqual({ gone: true, back: false });
  });

  it('says the service answered with an error, not that it cannot be reached, when the account answers 500', async () => {
    const { browser } = app;
    expect(await browser.execute(() => [window.innerWidth, window.innerHeight])).toEqual([1100, 760]);
    await control('/__test/fail', { path: '/api/me', method: 'GET', status: 500 });
    await reloadPage(app, 40_000);
    await browser.waitUntil(async () => browser.execute(() => !!document.querySelector('.vb-offline-card')), {
      timeout: 40_000,
      timeoutMsg: 'no card for the failed account',
    });
    const card = await browser.execute(() => ({
      title: document.querySelector('.vb-offline-title')?.textContent,
      lines: [...document.querySelectorAll('.vb-offline-sub')].map((e) => e.textContent),
      retry: document.querySelector('.vb-offline-retry')?.textContent,
    }));
    expect(card).toEqual({
      title: 'O servidor respondeu com um erro.',
      lines: ['Código do erro: 500', `Servidor: ${serviceUrl}`],
      retry: 'Tentar de novo',
    });
    await clickText(app, '.vb-offline-retry', 'Tentar de novo');
    await waitForComposer(app);
  });

  it('says the service answered with an error when a conversation answers 500, and opens it on a retry', async () => {
    const { browser } = app;
    const [open] = await conversations(token);
    await control('/__test/fail', { path: `/api/conversations/${open.id}`, method: 'GET', status: 500 });
    await browser.keys(['Control', 'k']);
    await browser.waitUntil(async () => browser.execute(() => !!document.querySelector('.vb-gsearch-input')));
    await (await browser.$('.vb-gsearch-input')).setValue(open.title);
    await clickText(app, '.vb-gsearch-item .vb-gsearch-nome', open.title);
    await browser.waitUntil(async () => browser.execute(() => !!document.querySelector('.vb-page-body [role="alert"]')), {
      timeoutMsg: 'no failure frame',
    });
    const shown = await browser.execute(() => ({
      title: document.querySelector('.vb-page-hero h1')?.textContent,
      alert: document.querySelector('.vb-page-body [role="alert"]')?.textContent,
    }));
    expect(shown).toEqual({
      title: 'Não foi possível abrir a conversa',
      alert: 'O servidor respondeu com um erro (código 500). Tenta novamente.',
    });
    await clickText(app, '.vb-settings-secondary', 'Tentar novamente');
    await browser.waitUntil(async () => (await browser.getTitle()).startsWith(open.title), { timeoutMsg: 'the conversation did not open' });
  });
});
