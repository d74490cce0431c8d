// The chat at the window's default size (1100 × 760) in the real application: the header's
// conversation menu opens whole and works; the settings dialog is centred; the sidebar's search,
// the account menu and the thread and composer beside the canvas (at 900 × 700 too) keep inside
// their room; the texts say what is true on this desktop; and a long streamed reply keeps
// following the end.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startIndicatorHost } from './desktop-host';
import { createTestUser, fillField, onElement, serviceUrl, signIn, startApp, type AppSession } from './harness';
import { idle, lastReply, lastUser, threadPage } from './thread';

type Box = { left: number; top: number; right: number; bottom: number; width: number; height: number };

// The box of the first element that matches, in the window's coordinates.
const boxOf = (selector: string) =>
  `(() => { const e = document.querySelector('${selector}'); if (!e) return null; const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; })()`;

async function converse(token: string, text: string): Promise<void> {
  const response = await fetch(`${serviceUrl}/api/chat`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: JSON.stringify({ content: [{ type: 'text', text }] }),
  });
  await response.text();
}

describe('the chat at the default window size', () => {
  let app: AppSession;
  const { until, page, send } = threadPage(() => app);
  const press = (selector: string, text = '') =>
    app.browser.execute(
      (s: string, t: string) => [...document.querySelectorAll<HTMLElement>(s)].find((e) => (e.textContent ?? '').includes(t))?.click(),
      selector,
      text,
    );
  const closeWith = async (key: string, gone: string) => {
    await app.browser.keys(key);
    await until(`!document.querySelector('${gone}')`, `${gone} did not close`);
  };
  const closeSettings = async () => {
    await press('.vb-preferences-close');
    await until(`!document.querySelector('.vb-preferences-dialog[open]')`, 'the settings did not close');
  };

  beforeAll(async () => {
    const token = await createTestUser(`janela-${Date.now()}@vebochat.test`, 'Teste Janela Padrão');
    for (const text of ['Receitas de outono', 'Plano de treino', 'Notas da reunião']) await converse(token, text);
    app = await startApp();
    await signIn(app, token);
    expect(await page<number[]>('[innerWidth, innerHeight]')).toEqual([1100, 760]);
  }, 120_000);
  afterAll(async () => {
    await app?.close();
  });

  it('opens the conversation menu whole, each item where a press reaches it, and shares from it', async () => {
    await press('.vb-conversation', 'Notas da reunião');
    await until(`document.querySelector('.vb-export-btn')`, 'the conversation did not open');
    await press('.vb-export-btn');
    await until(`document.querySelectorAll('[role="menu"][aria-label="Opções da conversa"] [role="menuitem"]').length >= 4`, 'no menu');
    const items = await page<{ label: string; box: Box; reached: boolean }[]>(`[...document.querySelectorAll(
      '[role="menu"][aria-label="Opções da conversa"] [role="menuitem"]')].map((item) => {
        const r = item.getBoundingClientRect();
        return { label: item.textContent, box: { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height },
          reached: item.contains(document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)) };
      })`);
    expect(items.map((item) => item.label)).toEqual(['Partilhar', 'Exportar', 'Arquivar', 'Apagar']);
    for (const { label, box, reached } of items) {
      expect(box.height, label).toBeGreaterThanOrEqual(24);
      expect(box.left >= 0 && box.top >= 0 && box.right <= 1100 && box.bottom <= 760, label).toBe(true);
      expect(reached, label).toBe(true);
    }

    // A real pointer click on "Partilhar" opens the share popover, whole and inside the window.
    await onElement(app.browser, '[role="menu"][aria-label="Opções da conversa"] [role="menuitem"]', (share) => share.click());
    await until(`document.querySelector('.vb-share-pop')?.textContent.includes('Criar link')`, 'the share popover did not open');
    const popover = await page<Box>(boxOf('.vb-share-pop'));
    expect(popover.left >= 0 && popover.right <= 1100 && popover.bottom <= 760 && popover.height > 100).toBe(true);
    await closeWith('Escape', '.vb-share-pop');
  });

  it('centres the settings dialog, and tells what this desktop does on the app page', async () => {
    await app.browser.keys(['Control', ',']);
    await until(`document.querySelector('.vb-preferences-dialog[open]')`, 'the settings did not open');
    const dialog = await page<Box>(boxOf('.vb-preferences-dialog'));
    expect(Math.abs(dialog.left - (1100 - dialog.right))).toBeLessThanOrEqual(2);
    expect(dialog.left).toBeGreaterThan(8);

    const appPage = async () => {
      await press('.vb-preferences-nav button', 'Esta aplicação');
      await until(`document.querySelector('[data-definicao="app.janela"]')`, 'no close row');
      return page<string>(`document.querySelector('.vb-preferences-main').innerText`);
    };
    const shown = await appPage();
    expect(shown).toContain('O VeboChat para Linux.');
    expect(shown).toContain('Ctrl + Shift + Espaço');
    expect(shown).not.toMatch(/Mac|Windows|⌘/);
    // No panel shows the icon here: closing quits.
    expect(await page(`document.querySelector('[data-definicao="app.janela"] .vb-preference-value').textContent`)).toBe('Sai da aplicação');
    await closeSettings();

    const stopHost = await startIndicatorHost(app.env);
    try {
      await app.browser.keys(['Control', ',']);
      await until(`document.querySelector('.vb-preferences-dialog[open]')`, 'the settings did not open again');
      expect(await appPage()).toContain('usa «Sair» no menu do ícone da aplicação');
      expect(await page(`document.querySelector('[data-definicao="app.janela"] .vb-preference-value').textContent`)).toBe('Continua aberta');
    } finally {
      await stopHost();
    }
    await closeSettings();
  });

  it('keeps the sidebar search inside the column, says when nothing matches, and hands its text over selected', async () => {
    await press('.vb-nav-item', 'Pesquisar');
    await fillField(app.browser, '.vb-search-input', 'xyzzy');
    await until(`document.querySelector('.vb-sidebar-empty')`, 'the list did not empty');
    expect(await page('document.querySelector(".vb-sidebar-empty").textContent')).toBe('Nenhuma conversa encontrada.');
    const layout = await page<{ column: Box; search: Box; row: Box; mark: Box; lineHeight: number; overflow: number }>(`({
      column: ${boxOf('.vb-sidebar')}, search: ${boxOf('.vb-sidebar .vb-search')}, row: ${boxOf('.vb-search-tudo')},
      mark: ${boxOf('.vb-search-tudo .vb-kbd')}, lineHeight: parseFloat(getComputedStyle(document.querySelector('.vb-search-tudo')).lineHeight),
      overflow: document.querySelector('.vb-search-tudo').scrollWidth - document.querySelector('.vb-search-tudo').clientWidth })`);
    for (const part of [layout.search, layout.row]) expect(part.right).toBeLessThanOrEqual(layout.column.right - 1);
    expect(layout.mark.right).toBeLessThanOrEqual(layout.row.right);
    expect(layout.overflow).toBeLessThanOrEqual(0);
    expect(layout.row.height).toBeLessThan(2 * layout.lineHeight + 12);

    await press('.vb-search-tudo');
    await until(`document.querySelector('.vb-gsearch-input')`, 'the search in the messages did not open');
    expect(await page('(({ value, selectionStart, selectionEnd }) => [value, selectionStart, selectionEnd])(document.querySelector(".vb-gsearch-input"))')).toEqual([
      'xyzzy',
      0,
      5,
    ]);
    await app.browser.keys('receitas');
    expect(await page('document.querySelector(".vb-gsearch-input").value')).toBe('receitas');
    await closeWith('Escape', '.vb-gsearch-input');
    await onElement(app.browser, '.vb-search-input', (field) => field.clearValue());
    await app.browser.keys('Escape');
  });

  it('opens the account menu inside the window without moving the sidebar', async () => {
    const before = await page<Box>(boxOf('.vb-sidebar-brand'));
    await press('.vb-user');
    await until(`document.activeElement?.closest('.vb-usermenu')`, 'the account menu did not open');
    const menu = await page<Box>(boxOf('.vb-usermenu'));
    expect(menu.left >= 0 && menu.top >= 0 && menu.right <= 1100 && menu.bottom <= 760).toBe(true);
    expect(await page<Box>(boxOf('.vb-sidebar-brand'))).toEqual(before);
    expect(await page('document.querySelector(".vb-sidebar").scrollLeft')).toBe(0);
    await closeWith('Escape', '.vb-usermenu');
  });

  it('keeps the thread and the whole composer readable, its controls apart and the send button whole beside the canvas, at 1100 × 760 and 900 × 700', async () => {
    await send('Faz uma página html pequena');
    await until(`${idle} && ${lastReply}?.querySelector('button[aria-label="Mais ações"]')`, 'no reply', 40_000);
    await app.browser.execute(`${lastReply}.querySelector('button[aria-label="Mais ações"]').click()`);
    await press('.vb-menu-resposta [role="menuitem"]', 'Abrir no Canvas');
    await until(`document.querySelector('aside.vb-canvas')`, 'the canvas did not open');
    await until(`document.getAnimations().every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity)`, 'the canvas did not settle');
    // The thread and the whole composer keep a readable width, the canvas beside them.
    for (const [width, height] of [
      [1100, 760],
      [900, 700],
    ]) {
      await app.browser.setWindowSize(width, height);
      await until(`innerWidth === ${width} && innerHeight === ${height}`, `the window did not become ${width} × ${height}`);
      const controls = await page<Box[]>(`[...document.querySelectorAll('.vb-composer-controls button')].filter((b) => b.offsetParent)
        .map((b) => b.getBoundingClientRect()).map((r) => ({ left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }))`);
      const overlapping = controls.some((a, i) =>
        controls.some((b, j) => j > i && a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5),
      );
      const [thread, composer, canvas] = await Promise.all(['.vb-main .vb-thread', '.vb-composer', 'aside.vb-canvas'].map((s) => page<Box>(boxOf(s))));
      const facts = JSON.stringify({ width, thread, composer, canvas, controls });
      expect(overlapping, facts).toBe(false);
      expect(Math.min(thread.width, composer.width), facts).toBeGreaterThanOrEqual(300);
      expect(controls.every((c) => c.left >= composer.left && c.right <= composer.right), facts).toBe(true);
      expect([canvas.left >= thread.right - 1, canvas.right <= width], facts).toEqual([true, true]);
      const sendButton = await page<Box>(boxOf('.vb-composer-send'));
      expect([sendButton.width, sendButton.height], facts).toEqual([34, 34]);
    }
    await press('aside.vb-canvas button[aria-label="Fechar canvas"]');
    await app.browser.setWindowSize(1100, 760);
    await until('innerWidth === 1100 && innerHeight === 760', 'the window did not grow back');
  });

  it('follows a long reply to its end, brings a message sent from above into view, and "↓" reaches the end at once', async () => {
    const thread = `document.querySelector('.vb-main .vb-thread')`;
    const endInView = (element: string) => `(() => {
      const view = ${thread}.getBoundingClientRect(); const last = ${element}.getBoundingClientRect();
      return last.bottom <= view.bottom + 1 && last.bottom > view.top; })()`;
    const lastLine = `[...${lastReply}.querySelectorAll('.vb-paragraph, .vb-heading, .vb-list')].at(-1)`;
    await send('Escreve um texto longo');
    await until(idle, 'the long reply did not end', 60_000);
    expect(await page(`${lastReply}.textContent.includes('Secção 40')`)).toBe(true);
    await until(endInView(lastLine), 'the end of the reply is out of view', 5_000);
    expect(await page(`!document.querySelector('.vb-scroll-bottom')`)).toBe(true);

    // The reader scrolls up with the wheel; a message sent from there brings the view to it.
    const scrollUp = () =>
      app.browser.execute(`${thread}.dispatchEvent(new WheelEvent('wheel', { deltaY: -3000, bubbles: true })); ${thread}.scrollTop -= 3000;`);
    await scrollUp();
    await until(`document.querySelector('.vb-scroll-bottom')`, 'no way back to the end');
    await send('Olá outra vez');
    await until(endInView(lastUser), 'the sent message is out of view');
    await until(idle, 'the short reply did not end');

    await scrollUp();
    await until(`document.querySelector('.vb-scroll-bottom')`, 'no way back to the end');
    await press('.vb-scroll-bottom');
    await until(`${thread}.scrollHeight - ${thread}.scrollTop - ${thread}.clientHeight < 2`, 'one press did not reach the end', 3_000);
  });
});
