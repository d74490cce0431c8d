// The code workspace's composer in the real application, its text kept in the box: real keys
// enable the send, the box has a fixed height from the first key and grows with its text, a
// starter fills it, and a send empties it and reaches the agent.
import { mkdtempSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { codePage, startInProject } from './code-project';
import { control, eventually, type AppSession } from './harness';

const shown = '.vb-code-workspace-slot:not([hidden])';
const input = `${shown} .vb-code-composer-input`;
const backspace = '\uE003';

describe('the code workspace composer', () => {
  let app: AppSession;
  let project: string;
  const { until, click } = codePage(() => app);

  const box = () =>
    app.browser.execute((s: string) => {
      const field = document.querySelector<HTMLTextAreaElement>(s)!;
      const send = document.querySelector<HTMLButtonElement>(`${s.split(' ')[0]} [aria-label="Enviar tarefa"]`);
      return { value: field.value, written: field.style.height, drawn: field.getBoundingClientRect().height, sendable: !!send && !send.disabled };
    }, input);

  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-code-composer-')));
    app = await startInProject(project, { email: `compositor-${Date.now()}@vebochat.test`, name: 'Rui Compositor' });
  }, 120_000);
  afterAll(async () => {
    await app?.close();
    rmSync(project, { recursive: true, force: true });
  });

  it('takes real keys with a fixed height from the first, grows with its text, and a starter then a send empty it into the thread', async () => {
    await until(`document.querySelector('${input}')`, 'the composer did not show');
    const untouched = await box();
    expect(untouched).toMatchObject({ value: '', written: '', sendable: false });

    const field = await app.browser.$(input);
    await field.addValue('p');
    await eventually(box).toMatchObject({ value: 'p', sendable: true });
    const typed = await box();
    expect(typed.written).toMatch(/px$/);
    expect(typed.drawn).toBeCloseTo(untouched.drawn, 1);

    const words = 'alavra ' + 'palavra '.repeat(60);
    await field.addValue(words);
    await eventually(async () => (await box()).value).toBe('p' + words);
    expect((await box()).drawn).toBeGreaterThan(untouched.drawn);
    await field.addValue(backspace.repeat(words.length + 1));
    await eventually(box).toMatchObject({ value: '', sendable: false });
    expect((await box()).drawn).toBeLessThanOrEqual(untouched.drawn + 1);

    await click(`${shown} .vb-code-starter`, 'Conhecer o projeto');
    await eventually(async () => (await box()).value).toBe('Analisa a estrutura deste projeto e explica os pontos principais.');
    await control('/__test/code-turns', { turns: [{ text: 'Este projeto está vazio.' }] });
    await app.browser.keys('Enter');
    await until(`document.querySelector('${shown} .vb-code-thread')?.textContent.includes('Este projeto está vazio.')`, 'the task got no answer');
    expect(await box()).toMatchObject({ value: '', sendable: false });
  });
});
