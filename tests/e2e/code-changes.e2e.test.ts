// A change row's record in the real app: the app killed the moment an approved edit reaches the
// disk comes back with the change and its "Desfazer"; an undone change still reads "Desfeita"
// after later tasks (one refused on the screen, one sent from the phone) and a restart.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { codePage, startInProject } from './code-project';
import { appPid, control, restartApp, waitForComposer, type AppSession } from './harness';

const shown = '.vb-code-workspace-slot:not([hidden])';

// The app and every process it started: its page's processes go with it, so none of them goes on
// to finish a save the app had begun.
function processTree(pid: number): number[] {
  const children = readdirSync(`/proc/${pid}/task`).flatMap((task) =>
    readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean).map(Number),
  );
  return [pid, ...children.flatMap(processTree)];
}
const before = 'versão antiga\n';
const after = 'versão nova\n';

describe('the change rows of a code session', () => {
  let app: AppSession;
  let project: string;

  const { until, click } = codePage(() => app);
  const send = async (text: string) => {
    await until(`!document.querySelector('${shown} .vb-code-composer-input')?.disabled`, 'the composer is not ready');
    const input = await app.browser.$(`${shown} .vb-code-composer-input`);
    await input.setValue(text);
    await app.browser.keys('Enter');
  };
  const approvalSummary = `document.querySelector('${shown} .vb-code-approval-summary')?.textContent`;
  const changeRow = `document.querySelector('${shown} .vb-code-change-row')`;
  const undoButtons = `[...document.querySelectorAll('${shown} .vb-code-change .vb-code-link')].filter((e) => e.textContent === 'Desfazer')`;
  const threadText = `document.querySelector('${shown} .vb-code-thread')?.textContent ?? ''`;
  const idle = `!document.querySelector('${shown} [aria-label="Parar tarefa"]')`;
  const file = () => readFileSync(join(project, 'nota.txt'), 'utf8');

  const openSession = async (title: string) => {
    await waitForComposer(app);
    await click('button[aria-label="Code"]');
    await click(`${shown} .vb-code-session`, title);
  };
  const approveWrite = async () => {
    await control('/__test/code-turns', { turns: [{ text: 'Vou escrever a nota.', calls: [{ name: 'write_file', args: { path: 'nota.txt', content: after } }] }] });
    await send('escreve a nota');
    await until(`${approvalSummary} === 'Escrever nota.txt'`, 'the write was not proposed');
    await click(`${shown} .vb-code-approval .vb-code-button`, 'Aprovar');
  };

  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-changes-')));
    writeFileSync(join(project, 'nota.txt'), before);
    spawnSync('git', ['init', '-q', '-b', 'trabalho'], { cwd: project });
    app = await startInProject(project, { email: 'mudancas@vebochat.test', name: 'Rui Mudanças' });
  }, 120_000);

  afterAll(async () => {
    await app?.close();
    if (project) rmSync(project, { recursive: true, force: true });
  });

  it('keeps the change of an edit approved just before the app was killed, with its undo', async () => {
    await approveWrite();
    // Killed as soon as the new bytes are on disk, before the page could store anything after the
    // write: the file is polled without yielding, so the kill follows within a fraction of a
    // millisecond, and it takes the page's processes too.
    const processes = processTree(appPid(app.env));
    const deadline = Date.now() + 20_000;
    while (file() !== after) if (Date.now() > deadline) throw new Error('the write did not reach the disk');
    for (const pid of processes) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // Already gone with the app.
      }
    }

    app = await restartApp(app);
    await openSession('escreve a nota');
    await until(changeRow, 'the change was not restored');
    await until(`${undoButtons}.length === 1`, 'the change offers no undo');
    expect(file()).toBe(after);
    await click(`${shown} .vb-code-change .vb-code-link`, 'Desfazer');
    await until(`${changeRow}.textContent.includes('Desfeita')`, 'the change was not undone');
    expect(file()).toBe(before);
  }, 200_000);

  it('keeps an undone change undone through a refused command, a phone task and a restart', async () => {
    writeFileSync(join(project, 'nota.txt'), before);
    await approveWrite();
    await until(`${idle} && ${undoButtons}.length === 1`, 'the change was not shown');
    expect(file()).toBe(after);
    await click(`${shown} .vb-code-change .vb-code-link`, 'Desfazer');
    await until(`[...document.querySelectorAll('${shown} .vb-code-change-row')].at(-1).textContent.includes('Desfeita')`, 'the change was not undone');
    expect(file()).toBe(before);

    // A task whose command the user refuses.
    await control('/__test/code-turns', { turns: [{ text: 'Vou correr os testes.', calls: [{ name: 'bash', args: { command: 'echo testes > saida.txt' } }] }] });
    await send('corre os testes');
    await until(`${approvalSummary} === 'echo testes > saida.txt'`, 'the command was not proposed');
    await click(`${shown} .vb-code-approval .vb-code-button`, 'Recusar');
    await until(`${idle} && (${threadText}).includes('A pessoa recusou este pedido')`, 'the refusal did not end the task');

    // A task sent from the phone.
    await control('/__test/code-sessions/command', { kind: 'message', text: 'olá do telemóvel' });
    await until(`${idle} && (${threadText}).includes('Pediste: «olá do telemóvel»')`, 'the phone task did not run');
    await new Promise((r) => setTimeout(r, 2000));
    expect(await app.browser.execute(`return ${undoButtons}.length`)).toBe(0);

    app = await restartApp(app);
    await openSession('escreve a nota');
    await until(`(${threadText}).includes('Pediste: «olá do telemóvel»')`, 'the later tasks were not restored');
    const rows = (await app.browser.execute(`return [...document.querySelectorAll('${shown} .vb-code-change-row')].map((e) => e.textContent)`)) as string[];
    expect(rows.every((row) => row.includes('Desfeita'))).toBe(true);
    expect(await app.browser.execute(`return ${undoButtons}.length`)).toBe(0);
    expect(file()).toBe(before);
  }, 200_000);
});
