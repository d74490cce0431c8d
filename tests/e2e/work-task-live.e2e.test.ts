// A cloud task's browser in the real application against the stand-in service: the live view
// opened from the task's thumbnail shows the frames the service streams, "Assumir o controlo" hands
// the browser to the user, and what they type reaches the service as "entrada" commands; once the
// task has ended, the replay opens on its last keyframe and its slider moves between them.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pageChecks } from './page-checks';
import { control, createTestUser, fillField, serviceUrl, signIn, startApp, type AppSession } from './harness';

type Command = { tipo: string; eventos?: { t: string; tecla?: string; texto?: string }[] };

describe('the live view of a cloud task', () => {
  let app: AppSession;
  let taskId: string;
  const email = `ao-vivo-${Date.now()}@vebochat.test`;

  const { page, until, click } = pageChecks(() => app);
  const browserMove = (move: Record<string, unknown>) => control(`/__test/work/live/${taskId}`, move);
  const agentMove = (move: Record<string, unknown>) => control(`/__test/work/tasks/${taskId}/script`, move);
  const commands = async () => ((await (await fetch(`${serviceUrl}/__test/work/live/${taskId}/commands`)).json()) as { commands: Command[] }).commands;
  // What the user typed, as the service received it: keys of one character and text pieces in order.
  const typed = async () =>
    (await commands())
      .filter((c) => c.tipo === 'entrada')
      .flatMap((c) => c.eventos ?? [])
      .map((e) => (e.t === 'texto' ? e.texto : e.t === 'tecla' && e.tecla?.length === 1 ? e.tecla : ''))
      .join('');

  beforeAll(async () => {
    const token = await createTestUser(email, 'Teste Ao Vivo');
    const created = await fetch(`${serviceUrl}/api/work/tasks`, {
      method: 'POST',
      headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ goal: 'Reserva uma mesa em https://restaurante.example', url: 'https://restaurante.example', sites: [], brand: 'lirvo', requestId: 'r1', chat: true }),
    });
    taskId = ((await created.json()) as { task: { id: string } }).task.id;
    await agentMove({ task: { status: 'running' }, events: [{ tipo: 'estado', estado: 'running' }, { tipo: 'passo', texto: 'Abri o site do restaurante' }] });
    app = await startApp();
    await signIn(app, token);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows the frames, hands the browser over and sends what the user types', async () => {
    await click('the conversation in the sidebar', '.vb-conversation-title', 'Reserva uma mesa');
    await click('the browser thumbnail', '.vb-miniatura', 'Abrir o browser da tarefa em ecrã inteiro (ao vivo)');
    await until('the live view', `document.querySelector('.vb-live .vb-live-waiting')?.textContent === 'À espera da primeira imagem…'`);

    await browserMove({ frames: 6, intervalMs: 100, tapado: true });
    // Frames are decoded off the page's thread and drawn as bitmaps into the screen's canvas.
    await until('a frame on screen', `document.querySelector('canvas.vb-live-frame')?.width === 320`);
    await until('the live bar', `document.querySelector('.vb-live-bar').textContent.startsWith('Ao vivo · O agente está a controlar')`);
    expect(await page<string>(`document.querySelector('.vb-live-frame').getAttribute('aria-label')`)).toBe('Browser da tarefa ao vivo. O agente está a controlar.');
    // The canvas holds the picture, not a blank: its pixels vary along a diagonal.
    expect(await page<number>(`new Set(Array.from({ length: 8 }, (_, i) => { const c = document.createElement('canvas'); c.width = c.height = 1; c.getContext('2d').drawImage(document.querySelector('.vb-live-frame'), i * 40, i * 25, 1, 1, 0, 0, 1, 1); return c.getContext('2d').getImageData(0, 0, 1, 1).data.join(); })).size`)).toBeGreaterThan(1);
    expect(await page<string>(`document.querySelector('.vb-live-masked')?.textContent`)).toBe(' Campos sensíveis tapados');

    await click('"Assumir o controlo"', '.vb-live-actions button', 'Assumir o controlo');
    await until('the user in control', `document.querySelector('.vb-live-badge')?.textContent.startsWith('Estás a controlar') && document.querySelector('.vb-live-keyboard')`);
    expect((await commands())[0]).toEqual({ tipo: 'assumir' });

    // Keys typed on the screen's keyboard capture, then a text sent from the typing form.
    await app.browser.execute(() => (document.querySelector('.vb-live-keyboard') as HTMLTextAreaElement).focus());
    await app.browser.keys('Mesa 4ç');
    await app.browser.waitUntil(async () => (await typed()) === 'Mesa 4ç', { timeout: 10_000, timeoutMsg: 'the typed keys did not reach the service' });
    // ASCII goes as keys; "ç" comes through the capture's input as text.
    expect((await commands()).flatMap((c) => c.eventos ?? []).slice(-2)).toEqual([{ t: 'tecla', tecla: '4' }, { t: 'texto', texto: 'ç' }]);
    await fillField(app.browser, 'input[placeholder="Texto a enviar para o site"]', ' às 20h, três pessoas');
    await click('"Enviar"', '.vb-live-typing button', 'Enviar');
    await app.browser.waitUntil(async () => (await typed()) === 'Mesa 4ç às 20h, três pessoas', { timeout: 10_000, timeoutMsg: 'the typed text did not reach the service' });
    expect((await commands()).filter((c) => c.tipo === 'entrada').flatMap((c) => c.eventos).at(-1)).toEqual({ t: 'texto', texto: ' às 20h, três pessoas' });

    await click('"Devolver ao agente"', '.vb-live-actions button', 'Devolver ao agente');
    await until('the agent in control again', `document.querySelector('.vb-live-badge')?.textContent === 'O agente está a controlar'`);
    await click('the viewer closed', '.vb-visor-cabeca button', 'Fechar');
  });

  it('replays the finished task from its last keyframe, step by step', async () => {
    await browserMove({ keyframes: [{ label: 'Abri o site' }, { label: 'Escolhi a data' }, { label: 'Reservei a mesa' }] });
    await agentMove({ task: { status: 'done', result: 'Mesa reservada.' }, events: [{ tipo: 'estado', estado: 'done' }] });
    await until('the finished task', `document.querySelector('.vb-work-status')?.textContent === 'Concluída'`);
    await app.browser.execute(() => document.querySelector('.vb-work-activity')?.setAttribute('open', ''));
    await click('the replay thumbnail', '.vb-miniatura', 'Ver o que o agente fez no browser, em ecrã inteiro');

    const shown = `document.querySelector('.vb-replay-screen img')`;
    await until('the last keyframe', `${shown}?.alt === 'Passo 3 de 3: Reservei a mesa' && ${shown}.complete && ${shown}.naturalWidth === 320`);
    await click('"Passo anterior"', '.vb-replay-controls button', 'Passo anterior');
    await until('the second keyframe', `${shown}?.alt === 'Passo 2 de 3: Escolhi a data'`);
    // The slider moves with the keyboard like any range.
    await app.browser.execute(() => (document.querySelector('.vb-replay-controls input[type="range"]') as HTMLInputElement).focus());
    await app.browser.keys('ArrowLeft');
    await until('the first keyframe', `${shown}?.alt === 'Passo 1 de 3: Abri o site' && ${shown}.naturalWidth === 320`);
    expect(await page<string>(`document.querySelector('.vb-replay-line').textContent`)).toMatch(/^Abri o site · \d\d:\d\d:\d\d · 1\/3$/);
    expect(await page<boolean>(`document.querySelector('.vb-replay-controls button').disabled`)).toBe(true);
  });
});
