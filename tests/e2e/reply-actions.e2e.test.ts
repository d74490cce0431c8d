// What can be done with a reply and a conversation, in the real application against the stand-in
// service: a reply rated down with a reason, a conversation exported as Markdown to disk through
// the desktop's save dialog (in the documents folder), a share link created and copied, a conversation found with "Pesquisar
// em tudo", and the shortcuts sheet as Linux writes the keys.
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { control, createTestUser, fillField, serviceUrl, signIn, startApp, type AppSession } from './harness';
import { documentsFolder, saveThroughDialog, savedText } from './downloads';
import { idle, lastReply, threadPage } from './thread';

interface LoggedRequest {
  body: unknown;
}

async function posted(path: string): Promise<LoggedRequest[]> {
  const reply = await fetch(`${serviceUrl}/__test/requests?method=POST&path=${encodeURIComponent(path)}`);
  return ((await reply.json()) as { requests: LoggedRequest[] }).requests;
}

describe('reply and conversation actions', () => {
  let app: AppSession;
  let documents = '';
  let home = '';
  const { until, page, send } = threadPage(() => app);
  // Clicks the first element under `selector` whose text is `text`, once one shows (a menu opens a render after its press).
  const clickText = (selector: string, text: string) =>
    app.browser.waitUntil(
      () =>
        app.browser.execute(
          (s: string, t: string) => {
            const found = [...document.querySelectorAll<HTMLElement>(s)].find((e) => e.textContent?.trim() === t);
            found?.click();
            return !!found;
          },
          selector,
          text,
        ),
      { timeoutMsg: `nothing to click: ${selector} "${text}"` },
    );

  beforeAll(async () => {
    const token = await createTestUser(`acoes-${Date.now()}@vebochat.test`, 'Teste Ações');
    app = await startApp({ prepare: (_data, folder) => (documents = documentsFolder((home = folder))) });
    await signIn(app, token);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('rates a reply down with a reason and a comment', async () => {
    await send('Receitas de pão alentejano');
    await until(`${idle} && ${lastReply}?.querySelector('button[aria-label="Má resposta"]')`, 'no rating buttons');
    const messageId = (await page<string>(`${lastReply}.id`)).replace(/^msg-/, '');
    await app.browser.execute(`${lastReply}.querySelector('button[aria-label="Má resposta"]').click()`);
    await until(`document.querySelector('[role="dialog"][aria-label="O que correu mal?"]')`, 'no reasons sheet');
    expect(await clickText('.vb-feedback-motivo', 'Incompleta')).toBe(true);
    await fillField(app.browser, '.vb-feedback-comentario', '  Falta a massa mãe.  ');
    await clickText('.vb-feedback-enviar', 'Enviar');
    await until(`!document.querySelector('.vb-feedback') && document.querySelector('.vb-toast')`, 'the sheet stayed open');
    // Other files' tests rate replies on the same stand-in service: only this reply's ratings count.
    const rated = (await posted('/api/feedback')).map((r) => r.body).filter((body) => (body as { messageId?: string }).messageId === messageId);
    expect(rated).toEqual([
      { messageId, rating: 'down' },
      { messageId, rating: 'down', motivo: 'incompleta', comentario: 'Falta a massa mãe.' },
    ]);
  });

  it('exports the conversation as Markdown through a dialog titled for it, in the documents folder', async () => {
    await app.browser.execute(`document.querySelector('button[aria-label="Opções da conversa"]').click()`);
    await until(`document.querySelector('.vb-export-layer [role="menu"]')`, 'no options menu');
    await clickText('.vb-export-layer [role="menuitem"]', 'Exportar');
    // The service's plain file name is ASCII; the app offers it as given.
    const file = join(documents, 'Receitas de p_o alentejano.md');
    const title = await saveThroughDialog(app, file, () => clickText('.vb-export-layer [role="menuitem"]', 'Markdown (.md)'));
    expect(title).toBe('Exportar conversa');
    const text = await savedText(file);
    expect(text).toContain('# Receitas de pão alentejano');
    expect(text).toContain('## VeboChat');

    // Without the documents folder, the dialog starts in the home folder, never the program's own.
    rmSync(documents, { recursive: true });
    await app.browser.execute(`document.querySelector('button[aria-label="Opções da conversa"]').click()`);
    await until(`document.querySelector('.vb-export-layer [role="menu"]')`, 'no options menu');
    await clickText('.vb-export-layer [role="menuitem"]', 'Exportar');
    const inHome = join(home, 'Receitas de p_o alentejano.json');
    await saveThroughDialog(app, inHome, () => clickText('.vb-export-layer [role="menuitem"]', 'JSON (.json)'));
    expect(JSON.parse(await savedText(inHome))).toBeTruthy();
  });

  it('creates a share link and copies it', async () => {
    await app.browser.execute(`document.querySelector('button[aria-label="Opções da conversa"]').click()`);
    await clickText('.vb-export-layer [role="menuitem"]', 'Partilhar');
    await until(`[...document.querySelectorAll('.vb-share-btn')].some((b) => b.textContent === 'Criar link')`, 'no "Criar link"');
    await clickText('.vb-share-btn', 'Criar link');
    await until(`document.querySelector('.vb-share-link')`, 'no link shown');
    const url = await page<string>(`document.querySelector('.vb-share-link').textContent`);
    expect(url).toMatch(/^http:\/\/127\.0\.0\.1:3100\/partilha\/[\w-]{43}$/);
    await clickText('.vb-share-btn', 'Copiar link');
    await until(`[...document.querySelectorAll('.vb-share-btn')].some((b) => b.textContent === 'Copiado!')`, 'not copied');
    const copied = await app.browser.executeAsync((done: (text: string) => void) => {
      navigator.clipboard.readText().then(done, (error: unknown) => done(`failed: ${String(error)}`));
    });
    expect(copied).toBe(url);
    await app.browser.keys('Escape');
    await until(`!document.querySelector('.vb-share-pop')`, 'the popover stayed open');
  });

  it('finds the conversation with "Pesquisar em tudo" and opens it', async () => {
    await app.browser.execute(`document.querySelector('.vb-new-conversation').click()`);
    await until(`!document.querySelector('.vb-thread-inner .vb-msg')`, 'the welcome did not show');
    await app.browser.keys(['Control', 'k']);
    await until(`document.querySelector('[role="dialog"][aria-label="Pesquisar em tudo"]')`, 'no search dialog');
    await fillField(app.browser, '.vb-gsearch-input', 'alentejano');
    await until(`document.querySelector('.vb-gsearch-item')`, 'no hits');
    await clickText('.vb-gsearch-item .vb-gsearch-nome', 'Receitas de pão alentejano');
    await until(
      `!document.querySelector('.vb-gsearch') && ${lastReply} && document.querySelector('.vb-header-title')?.textContent.includes('alentejano')`,
      'the conversation did not open',
    );
  });

  it('opens the shortcuts sheet with the keys as Linux writes them', async () => {
    await app.browser.execute(`document.querySelector('.vb-composer-input').focus()`);
    await app.browser.keys(['Control', '/']);
    await until(`document.querySelector('[role="dialog"] .vb-shortcut-list')`, 'no shortcuts sheet');
    const keys = await page<string[]>(`[...document.querySelectorAll('.vb-shortcut-row .vb-kbd')].map((k) => k.textContent)`);
    expect(keys.slice(0, 3)).toEqual(['Ctrl+K', 'Ctrl+Shift+O', 'Ctrl+/']);
    expect(keys.join(' ')).not.toMatch(/[⌘⇧↵]/);
  });
});
