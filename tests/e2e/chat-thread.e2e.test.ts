// The thread in the real application against the stand-in service: a reply streams in and renders
// a table, mathematics and highlighted code; a long reply stops; a reply cut mid-stream resumes
// and completes; regenerating and editing make branches that the arrows switch between.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { control, createTestUser, eventually, fillField, onElement, serviceUrl, signIn, startApp, type AppSession } from './harness';
import { idle, lastReply, lastUser, threadPage } from './thread';

interface LoggedRequest {
  method: string;
  path: string;
  query: Record<string, string>;
}

async function logged(): Promise<LoggedRequest[]> {
  return ((await (await fetch(`${serviceUrl}/__test/requests`)).json()) as { requests: LoggedRequest[] }).requests;
}

describe('the thread', () => {
  let app: AppSession;

  const { until, page, send } = threadPage(() => app);

  // Clicks, inside the element that `scope` names, the first button with that accessible name.
  const press = (scope: string, label: string) =>
    app.browser.execute(`${scope}.querySelector('button[aria-label="${label}"]').click()`);

  beforeAll(async () => {
    const token = await createTestUser(`fio-${Date.now()}@vebochat.test`, 'Teste Fio');
    app = await startApp();
    await signIn(app, token);
  });
  afterAll(async () => {
    await control('/__test/delay', { eventMs: 5, headersMs: 0 });
    await app?.close();
  });

  it('streams a reply in and renders a table, mathematics and highlighted code', async () => {
    await control('/__test/delay', { eventMs: 200 });
    await send('Mostra uma tabela');
    await until(`document.querySelector('.vb-streaming .vb-cursor')`, 'no text arrived');
    const early = await page<number>(`document.querySelector('.vb-streaming').textContent.length`);
    await until(`document.querySelector('.vb-streaming')?.textContent.length > ${early}`, 'the reply did not grow');
    await control('/__test/delay', { eventMs: 5 });
    await until(`${idle} && ${lastReply}.querySelector('.vb-table')`, 'no table');
    const table = await page<{ heads: string[]; cells: string[]; aligns: string[] }>(`(() => {
      const t = ${lastReply}.querySelector('.vb-table');
      return {
        heads: [...t.querySelectorAll('th')].map((e) => e.textContent),
        cells: [...t.querySelectorAll('tbody tr:nth-child(2) td')].map((e) => e.textContent),
        aligns: [...t.querySelectorAll('th')].map((e) => e.style.textAlign),
      };
    })()`);
    expect(table).toEqual({
      heads: ['Plano', 'Preço (€)', 'Notas'],
      cells: ['Pro', '12,50', 'Inclui | barra'],
      aligns: ['left', 'right', 'center'],
    });
    expect(await page<number>(`${lastReply}.querySelectorAll('.vb-task').length`)).toBe(2);

    await send('Fórmulas de matemática');
    await until(`${idle} && ${lastReply}.querySelectorAll('.katex').length >= 4`, 'the formulas were not typeset');
    // Many formulas, one load: one link for KaTeX's module and one for its style sheet.
    const maths = await page<{ raw: number; sheets: number; modules: number }>(`({
      raw: ${lastReply}.querySelectorAll('.vb-math-cru').length,
      sheets: document.querySelectorAll('link[rel="stylesheet"][href*="katex-preguicoso"]').length,
      modules: document.querySelectorAll('link[rel="modulepreload"][href*="katex-preguicoso"]').length,
    })`);
    expect(maths).toEqual({ raw: 0, sheets: 1, modules: 1 });
    // Dollar amounts stay text.
    expect(await page<string>(`${lastReply}.textContent`)).toContain('Custa $5 e $10');

    await send('Exemplos de código');
    await until(`${idle} && ${lastReply}.querySelector('code[data-linguagem="json"] span')`, 'the code was not highlighted');
    const languages = await page<string[]>(
      `[...${lastReply}.querySelectorAll('code[data-linguagem]')].map((e) => e.dataset.linguagem)`,
    );
    expect(languages).toEqual(['python', 'typescript', 'rust', 'bash', 'json']);
    expect(await page<number>(`${lastReply}.querySelectorAll('[class^="hljs-"]').length`)).toBeGreaterThan(5);
  });

  it('stops a long reply', async () => {
    await control('/__test/delay', { eventMs: 30 });
    await send('Escreve um texto longo');
    await until(`document.querySelector('.vb-streaming .vb-cursor')`, 'no text arrived');
    await app.browser.execute(() => document.querySelector<HTMLElement>('.vb-composer-stop')?.click());
    await until(`${idle} && ${lastReply}.querySelector('.vb-stopped')`, 'the reply did not stop');
    await control('/__test/delay', { eventMs: 5 });
    await eventually(async () => (await logged()).some((r) => r.method === 'POST' && r.path === '/api/chat/stop')).toBe(true);
    expect(await page<number>(`${lastReply}.textContent.length`)).toBeLessThan(8000);
  });

  it('resumes a reply cut mid-stream from the text already shown', async () => {
    // The plain reply begins "Olá! 👋": seven UTF-16 units, the emoji counting two.
    await control('/__test/cut', { afterChars: 7 });
    await send('Olá outra vez');
    await until(`${idle} && ${lastReply}.textContent.includes('Recebi a tua mensagem')`, 'the reply did not complete');
    expect(await page<string>(`${lastReply}.querySelector('.vb-paragraph').textContent`)).toBe(
      'Olá! 👋 Sou o assistente de testes do VeboChat.',
    );
    expect(await page<boolean>(`!${lastReply}.querySelector('.vb-msg-error')`)).toBe(true);
    const resumes = (await logged()).filter((r) => r.method === 'GET' && /^\/api\/chat\/[^/]+\/stream$/.test(r.path));
    expect(resumes.at(-1)?.query.cursor).toBe('7');
  });

  it('makes branches by regenerating and editing, and switches between them', async () => {
    await press(lastReply, 'Regenerar');
    await until(`${idle} && ${lastReply}.textContent.includes('(Versão 2 desta resposta.)')`, 'no second version');
    await until(`${lastReply}.querySelector('.vb-branchnav-count')?.textContent === '2/2'`, 'no branch arrows on the reply');
    await press(lastReply, 'Ramo anterior');
    await until(
      `${lastReply}.querySelector('.vb-branchnav-count')?.textContent === '1/2' && !${lastReply}.textContent.includes('Versão 2')`,
      'the first version did not come back',
    );

    await app.browser.execute(`${lastUser}.querySelector('.vb-edit-btn').click()`);
    await fillField(app.browser, '.vb-edit-input', 'Olá, versão editada');
    await onElement(app.browser, '.vb-edit-save', (save) => save.click());
    await until(
      `${idle} && ${lastUser}.querySelector('.vb-branchnav-count')?.textContent === '2/2' && ${lastReply}.textContent.includes('versão editada')`,
      'the edit made no branch',
    );
    await press(lastUser, 'Ramo anterior');
    await until(
      `${lastUser}.querySelector('.vb-branchnav-count')?.textContent === '1/2' && ${lastUser}.textContent.includes('Olá outra vez')`,
      'the first version of the message did not come back',
    );
  });
});
