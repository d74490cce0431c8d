// An approved one-line edit of a 20 MB file (400,000 lines) in the real app: the change row shows
// with its diff around the edited line, undo gives back the file's exact bytes, and the app's
// processes grow by a bounded amount. The page's longest stall is printed for docs/performance.md
// (a figure, not an assertion: a loaded machine stretches it).
import { mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { codePage, startWithProject } from './code-project';
import { appPid, control, type AppSession } from './harness';
import { pauseWatch } from './page-checks';
import { pssMiB, readProc } from './web-process';

const shown = '.vb-code-workspace-slot:not([hidden])';
const lineCount = 400_000;
const edited = 200_000;
const lineText = (n: number) => `linha ${n} ${'·'.repeat(19)}`;

// The app and every process it started.
function processTree(pid: number): number[] {
  const children = readdirSync(`/proc/${pid}/task`).flatMap((task) => readProc(`/proc/${pid}/task/${task}/children`).split(' ').filter(Boolean).map(Number));
  return [pid, ...children.flatMap(processTree)];
}
const treeMiB = (pid: number) => processTree(pid).reduce((sum, each) => sum + pssMiB(each), 0);

describe('an approved one-line edit of a 20 MB file', () => {
  let app: AppSession;
  let project: string;
  let before: Buffer;
  const { until, click } = codePage(() => app);
  const path = () => join(project, 'grande.txt');

  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-large-')));
    before = Buffer.from(Array.from({ length: lineCount }, (_, k) => lineText(k + 1)).join('\n') + '\n');
    writeFileSync(path(), before);
    app = await startWithProject(project, { email: 'grande@vebochat.test', name: 'Rita Grande' });
  }, 120_000);

  afterAll(async () => {
    await app?.close();
    if (project) rmSync(project, { recursive: true, force: true });
  });

  it('shows the change with its diff around the line, undoes it to the exact bytes, and keeps the app within bounds', async () => {
    expect(before.length).toBeGreaterThan(20_000_000);
    await click('button[aria-label="Code"]');
    await click(`${shown} .vb-code-project-button`, 'loja');
    await until(`!document.querySelector('${shown} .vb-code-composer-input')?.disabled`, 'the session did not open');

    const stall = pauseWatch(() => app, 50);
    await stall.start();
    const pid = appPid(app.env);
    const start = treeMiB(pid);
    let peak = start;
    const sampler = setInterval(() => (peak = Math.max(peak, treeMiB(pid))), 250);

    try {
      await control('/__test/code-turns', {
        turns: [{ text: 'Vou mudar uma linha.', calls: [{ name: 'edit_file', args: { path: 'grande.txt', old_string: lineText(edited), new_string: 'linha mudada' } }] }],
      });
      const input = await app.browser.$(`${shown} .vb-code-composer-input`);
      await input.setValue('muda uma linha do ficheiro grande');
      await app.browser.keys('Enter');
      await until(`document.querySelector('${shown} .vb-code-approval-summary')?.textContent === 'Editar grande.txt'`, 'the edit was not proposed', 120_000);
      await click(`${shown} .vb-code-approval .vb-code-button`, 'Aprovar');
      await until(
        `!document.querySelector('${shown} [aria-label="Parar tarefa"]') && [...document.querySelectorAll('${shown} .vb-code-change .vb-code-link')].some((e) => e.textContent === 'Desfazer')`,
        'the change row did not show',
        120_000,
      );
      expect(readFileSync(path(), 'utf8').split('\n')[edited - 1]).toBe('linha mudada');

      // Its diff: the edited line, numbered in the file, with three lines of context.
      await click(`${shown} .vb-code-change-toggle`);
      const numbers = (await app.browser.execute(
        `return [...document.querySelectorAll('${shown} .vb-code-change .vb-code-diff-line')].map((row) => row.querySelector('.vb-code-diff-num').textContent || row.querySelectorAll('.vb-code-diff-num')[1].textContent)`,
      )) as string[];
      expect(numbers).toEqual(['199997', '199998', '199999', '200000', '200000', '200001', '200002', '200003']);

      await click(`${shown} .vb-code-change .vb-code-link`, 'Desfazer');
      await until(`document.querySelector('${shown} .vb-code-change-row')?.textContent.includes('Desfeita')`, 'the change was not undone', 120_000);
      expect(readFileSync(path()).equals(before)).toBe(true);
    } finally {
      clearInterval(sampler);
    }
    console.log(`20 MB edit: longest page stall ${await stall.longest()} ms; app processes ${Math.round(start)} → peak ${Math.round(peak)} → after ${Math.round(treeMiB(pid))} MiB`);
    expect(peak - start).toBeLessThan(700);
  }, 300_000);
});
