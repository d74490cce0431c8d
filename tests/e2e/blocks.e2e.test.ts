// Generative blocks in the real application against the stand-in service: a choice answers with
// the next message, a calculator follows its slider, a chart draws its bars, a checklist keeps
// its ticks across a restart, recommendations fill from the service, a malformed block shows
// its note, and a block whose fence is still open stays hidden while the reply streams.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { control, createTestUser, eventually, onElement, restartApp, serviceUrl, signIn, startApp, waitForComposer, type AppSession } from './harness';
import { idle, lastReply, threadPage } from './thread';

interface LoggedRequest {
  method: string;
  path: string;
  body: { content?: { type: string; text: string }[] } | null;
}

async function logged(path: string): Promise<LoggedRequest[]> {
  const response = await fetch(`${serviceUrl}/__test/requests?path=${encodeURIComponent(path)}&method=POST`);
  return ((await response.json()) as { requests: LoggedRequest[] }).requests;
}

describe('generative blocks', () => {
  let app: AppSession;

  const { until, page, send } = threadPage(() => app);

  // Sends a prompt and waits for its reply to end with that element in it.
  async function ask(prompt: string, selector: string): Promise<void> {
    await send(prompt);
    await until(`${idle} && ${lastReply}?.querySelector('${selector}')`, `no ${selector} for "${prompt}"`);
  }

  beforeAll(async () => {
    const token = await createTestUser(`blocos-${Date.now()}@vebochat.test`, 'Teste Blocos');
    app = await startApp();
    await signIn(app, token);
  });
  afterAll(async () => {
    await control('/__test/delay', { eventMs: 5, headersMs: 0 });
    await app?.close();
  });

  // The first prompt names the conversation.
  const firstPrompt = 'Mostra um bloco de escolha';

  it('sends the composed choice as the next chat message', async () => {
    await ask(firstPrompt, '.vb-ui-choice');
    for (const option of ['Água', 'Chá']) {
      await app.browser.execute(
        (scope: string, label: string) => {
          const reply = [...document.querySelectorAll('.vb-thread-inner .vb-msg-assistant')].at(-1)!;
          const found = [...reply.querySelectorAll<HTMLElement>(`${scope} .vb-ui-opcao`)].find((e) => e.textContent === label);
          found?.click();
        },
        '.vb-ui-choice',
        option,
      );
    }
    const before = (await logged('/api/chat')).length;
    await app.browser.execute(() => document.querySelector<HTMLButtonElement>('.vb-ui-choice .vb-ui-enviar')?.click());
    await until(`[...document.querySelectorAll('.vb-msg-user')].at(-1)?.textContent.includes('Prefiro Chá e Água.')`, 'the choice was not sent');
    // The message shows before its request reaches the service.
    await eventually(async () => (await logged('/api/chat')).length).toBe(before + 1);
    const requests = await logged('/api/chat');
    expect(requests.at(-1)?.body?.content?.[0]?.text).toBe('Prefiro Chá e Água.');
    await until(idle, 'the answer to the choice did not end');
    // The block that sent keeps its sent state; a newer reply now holds the last place.
    expect(await page<string>(`[...document.querySelectorAll('.vb-ui-choice .vb-ui-enviar')].at(-1)?.textContent`)).toBe(' Enviado');
  });

  it('recomputes a calculator as its slider moves', async () => {
    await ask('Quero um bloco calculadora', '.vb-ui-calculator');
    const outputs = `[...${lastReply}.querySelectorAll('.vb-ui-calc-saida strong')].map((e) => e.textContent).join(' | ')`;
    expect(await page<string>(outputs)).toBe('€2,3 | €12,3');
    await onElement(app.browser, '.vb-ui-calculator input[type="range"]', (slider) => slider.click());
    for (let i = 0; i < 3; i++) await app.browser.keys('ArrowRight');
    await until(`${outputs} !== '€2,3 | €12,3'`, 'the outputs did not follow the slider');
    const value = await page<string>(`${lastReply}.querySelector('input[type="range"]').value`);
    const price = Number(value);
    const expected = (n: number) => n.toLocaleString('pt-PT', { maximumFractionDigits: 2 });
    expect(await page<string>(outputs)).toBe(`€${expected(price * 0.23)} | €${expected(price * 1.23)}`);
  });

  it('draws the bars of a chart', async () => {
    await ask('Um bloco com gráfico, por favor', '.vb-ui-chart-svg');
    expect(await page<number>(`${lastReply}.querySelectorAll('.vb-ui-barra').length`)).toBe(8);
    // The bars grow in: wait for the end of their entrance.
    await until(
      `[...${lastReply}.querySelectorAll('.vb-ui-barra')].every((bar) => bar.getBoundingClientRect().height > 1)`,
      'the bars were not drawn',
    );
  });

  it('fills recommendations from the service', async () => {
    await ask('Um bloco de recomendações', '.vb-ui-recs');
    await until(`${lastReply}.querySelectorAll('a.vb-ui-rec').length === 3`, 'the recommendations did not fill');
    const entries = await page<{ href: string; link: string }[]>(
      `[...${lastReply}.querySelectorAll('a.vb-ui-rec')].map((a) => ({ href: a.getAttribute('href'), link: a.querySelector('.vb-ui-rec-link').textContent }))`,
    );
    expect(entries[0]).toEqual({ href: 'https://www.livro-ano-morte-ricardo-reis.example/', link: 'livro-ano-morte-ricardo-reis.example' });
    expect(entries[1].href).toBe('https://www.os-maias.example/');
    expect(entries[2]).toEqual({ href: 'https://www.google.com/search?q=sem%20resultado', link: 'Pesquisar na web' });
    await until(`${lastReply}.querySelector('.vb-ui-rec-imagem img')?.naturalWidth > 0`, 'the picture did not load');
    expect((await logged('/api/interface/recomendacoes')).length).toBeGreaterThan(0);
  });

  it('shows the note for a malformed block and the rest of the reply', async () => {
    await ask('Mostra um bloco malformado', '.vb-ui-falha');
    expect(await page<string>(`${lastReply}.querySelector('.vb-ui-falha').textContent`)).toBe('Não foi possível mostrar este elemento.');
    expect(await page<string>(`${lastReply}.textContent`)).toContain('Diz-me se precisas de mais.');
  });

  it('keeps a block hidden while its fence is open in a streaming reply', async () => {
    await control('/__test/delay', { eventMs: 40 });
    await send('Um bloco aberto');
    const streaming = `document.querySelector('.vb-streaming')`;
    await until(`${streaming}?.textContent.includes('Segue uma lista longa:')`, 'the reply did not start');
    let samples = 0;
    while ((await page<boolean>(`!!${streaming}`)) && samples < 60) {
      expect(await page<boolean>(`!!${streaming}?.querySelector('.vb-ui, .vb-ui-falha, .vb-codeblock')`)).toBe(false);
      samples++;
      await new Promise((done) => setTimeout(done, 100));
    }
    await control('/__test/delay', { eventMs: 5 });
    expect(samples).toBeGreaterThan(10);
    await until(`${idle} && ${lastReply}.querySelectorAll('.vb-ui-list li').length === 12`, 'the block did not show once the reply ended');
  });

  it('keeps a checklist tick across a restart', async () => {
    await ask('Um bloco checklist', '.vb-ui-checklist');
    await app.browser.execute(() => {
      const reply = [...document.querySelectorAll('.vb-thread-inner .vb-msg-assistant')].at(-1)!;
      reply.querySelector<HTMLElement>('.vb-ui-checklist-itens label')?.click();
    });
    await until(`${lastReply}.querySelector('.vb-ui-quiz-conta').textContent === '2 de 3'`, 'the tick did not take');

    app = await restartApp(app);
    await waitForComposer(app);
    await until(`document.querySelector('.vb-conversation')`, 'the conversation list did not show');
    await app.browser.execute((name: string) => {
      const rows = [...document.querySelectorAll<HTMLElement>('.vb-conversation')];
      rows.find((row) => row.textContent?.includes(name))?.click();
    }, firstPrompt);
    await until(`${lastReply}?.querySelector('.vb-ui-checklist')`, 'the conversation did not open');
    const ticks = await page<boolean[]>(
      `[...${lastReply}.querySelectorAll('.vb-ui-checklist-itens input')].map((box) => box.checked)`,
    );
    expect(ticks).toEqual([true, false, true]);
  });
});
