// The code workspace in the real app: a request in a pre-approved project folder reads a file and
// proposes an edit; approving writes it and the diff shows it; undo restores it; a command step
// runs in the folder once the phone approves it; refusing the next step tells the agent; the phone
// opens a session on this computer; after a restart the session opens again from the sidebar with
// its thread, and its history goes to the service.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { codePage, startWithProject } from './code-project';
import { control, restartApp, serviceUrl, waitForComposer, type AppSession } from './harness';

const shown = '.vb-code-workspace-slot:not([hidden])';

interface RemoteSession {
  id: string;
  config: { clientSessionId?: string; archived?: boolean; history?: { role: string; text: string }[] };
  snapshot: { status?: string; pending?: { id: string; summary: string } | null };
  deleted: boolean;
}

interface RemoteComputer {
  requests: { id: string; result: { sessionId?: string; error?: string } | null }[];
}

async function remote(): Promise<{ sessions: RemoteSession[]; computers: RemoteComputer[] }> {
  return (await fetch(`${serviceUrl}/__test/code-sessions`)).json() as Promise<{ sessions: RemoteSession[]; computers: RemoteComputer[] }>;
}
const remoteSessions = async () => (await remote()).sessions;

describe('the code workspace', () => {
  let app: AppSession;
  let project: string;

  const { until, click } = codePage(() => app);
  const approvalSummary = `document.querySelector('${shown} .vb-code-approval-summary')?.textContent`;

  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-workspace-')));
    writeFileSync(join(project, 'README.md'), 'olá mundo\n');
    const git = (...args: string[]) => spawnSync('git', ['-c', 'user.name=Teste', '-c', 'user.email=teste@vebochat.test', ...args], { cwd: project });
    git('init', '-q', '-b', 'trabalho');
    git('add', 'README.md');
    git('commit', '-q', '-m', 'início');
    app = await startWithProject(project, { email: 'codigo@vebochat.test', name: 'Rita Código' });
  }, 120_000);

  afterAll(async () => {
    await app?.close();
    if (project) rmSync(project, { recursive: true, force: true });
  });

  it('runs a request with approvals from the screen and the phone, shows the diff, undoes the edit and keeps the undo across a restart', async () => {
    await click('button[aria-label="Code"]');
    await until(`document.querySelector('${shown} .vb-code-home h1')?.textContent === 'O que vamos construir, Rita?'`, 'the blank workspace did not show');
    await click(`${shown} .vb-code-project-button`, 'loja');
    await until(`document.querySelector('${shown} .vb-code-folder-button')?.textContent.includes('${project.split('/').at(-1)}')`, 'the session did not open');
    await until(`document.querySelector('.vb-code-branch')?.textContent.includes('trabalho')`, 'the branch was not shown');

    const input = await app.browser.$(`${shown} .vb-code-composer-input`);
    await input.setValue('muda a saudação do README');
    await app.browser.keys('Enter');

    // The plan, the read and the subagent, then the edit waits for an answer.
    await until(`${approvalSummary} === 'Editar README.md'`, 'the edit was not proposed');
    await until(`document.querySelector('${shown} .vb-code-plan')?.textContent.includes('Ler o README')`, 'the plan was not shown');
    await until(`document.querySelector('${shown} .vb-code-agent')?.textContent.includes('resumir o README')`, 'the subagent was not shown');
    await until(`document.querySelector('${shown} .vb-code-review')?.textContent.includes('Por aprovar')`, 'the review panel did not open');
    await click(`${shown} .vb-code-approval .vb-code-button`, 'Aprovar');
    await app.browser.waitUntil(async () => readFileSync(join(project, 'README.md'), 'utf8') === 'olá Vebo\n', { timeoutMsg: 'the edit was not written' });

    // The command waits; the phone approves it through the service.
    await until(`${approvalSummary} === 'echo feito > registo.txt'`, 'the command was not proposed');
    await app.browser.waitUntil(async () => (await remoteSessions()).some((s) => !s.deleted && s.snapshot.pending?.summary === 'echo feito > registo.txt'), {
      timeout: 20_000,
      timeoutMsg: 'the phone did not see the approval',
    });
    await control('/__test/code-sessions/command', { kind: 'approve', approvalId: 'pending' });
    await app.browser.waitUntil(async () => existsSync(join(project, 'registo.txt')), { timeout: 20_000, timeoutMsg: 'the phone approval was not applied' });
    expect(readFileSync(join(project, 'registo.txt'), 'utf8')).toBe('feito\n');

    // Refusing the next step tells the agent, whose answer quotes the refusal.
    await until(`${approvalSummary} === 'rm -f registo.txt'`, 'the second command was not proposed');
    await click(`${shown} .vb-code-approval .vb-code-button`, 'Recusar');
    await until(`document.querySelector('${shown} .vb-code-thread')?.textContent.includes('A pessoa recusou este pedido')`, 'the agent was not told');
    expect(existsSync(join(project, 'registo.txt'))).toBe(true);

    // The change's diff, then its undo.
    await click(`${shown} .vb-code-change-toggle`);
    await until(`document.querySelector('${shown} .vb-code-change .vb-code-diff-line.is-adicionada')?.textContent.includes('olá Vebo')`, 'the diff was not shown');
    await until(`document.querySelector('${shown} .vb-code-change .vb-code-diff-line.is-removida')?.textContent.includes('olá mundo')`, 'the diff lacks the old line');
    await click(`${shown} .vb-code-change .vb-code-link`, 'Desfazer');
    await until(`document.querySelector('${shown} .vb-code-change')?.textContent.includes('Desfeita')`, 'the change was not marked undone');
    expect(readFileSync(join(project, 'README.md'), 'utf8')).toBe('olá mundo\n');

    // Quit as soon as the row shows it: the undo is kept, and no second undo is offered.
    app = await restartApp(app);
    await waitForComposer(app);
    await click('button[aria-label="Code"]');
    await click(`${shown} .vb-code-session`, 'muda a saudação do README');
    await until(`document.querySelector('${shown} .vb-code-change')`, 'the change was not restored');
    expect(await app.browser.execute(`return document.querySelector('${shown} .vb-code-change-row').textContent`)).toContain('Desfeita');
    expect(await app.browser.execute(`return [...document.querySelectorAll('${shown} .vb-code-change .vb-code-link')].length`)).toBe(0);
  }, 200_000);

  it('opens a session that the phone asks for, and answers with its remote session', async () => {
    const request = (await control('/__test/code-computers/open', { projectId: project })) as { id: string; clientSessionId: string };
    await app.browser.waitUntil(
      async () => (await remote()).computers.some((c) => c.requests.some((r) => r.id === request.id && r.result !== null)),
      { timeout: 40_000, timeoutMsg: 'the open request was not answered' },
    );
    const { sessions, computers } = await remote();
    const result = computers.flatMap((c) => c.requests).find((r) => r.id === request.id)!.result!;
    const opened = sessions.find((s) => s.config.clientSessionId === request.clientSessionId && !s.config.archived);
    expect(result).toEqual({ sessionId: opened?.id });
  }, 60_000);

  it('opens the session again from the sidebar after a restart, and uploads its history', async () => {
    // A session that an earlier version kept in local storage.
    const legacyKey = await app.browser.execute((folder: string) => {
      const listKey = Object.keys(localStorage).find((key) => key.startsWith('vebocode.workspace.'))!;
      const list = JSON.parse(localStorage.getItem(listKey)!) as unknown[];
      localStorage.setItem(listKey, JSON.stringify([...list, { id: 'legado', cwd: folder, title: 'sessão de antes', at: 1 }]));
      const key = `vebocode.sessao.${listKey.slice('vebocode.workspace.'.length)}/legado`;
      localStorage.setItem(key, JSON.stringify({ items: [{ kind: 'user', text: 'pedido de antes' }], messages: [{ role: 'user', content: 'pedido de antes' }], at: 1 }));
      return key;
    }, project);
    // Give the autosave its turn before the app quits.
    await new Promise((r) => setTimeout(r, 1200));
    app = await restartApp(app);
    await waitForComposer(app);
    await click('button[aria-label="Code"]');
    await click(`${shown} .vb-code-session`, 'muda a saudação do README');
    await until(`document.querySelector('${shown} .vb-code-user')?.textContent === 'muda a saudação do README'`, 'the thread was not restored');
    await until(`document.querySelector('${shown} .vb-code-change')?.textContent.includes('Desfeita')`, 'the undone change was not restored');
    await until(`document.querySelector('${shown} .vb-code-thread')?.textContent.includes('A pessoa recusou este pedido')`, 'the answer was not restored');
    await app.browser.waitUntil(
      async () =>
        (await remoteSessions()).some((s) => s.config.archived && s.config.history?.some((m) => m.role === 'user' && m.text === 'muda a saudação do README')),
      { timeout: 20_000, timeoutMsg: 'the history was not uploaded' },
    );

    await click(`${shown} .vb-code-session`, 'sessão de antes');
    await until(`document.querySelector('${shown} .vb-code-user')?.textContent === 'pedido de antes'`, 'the earlier record was not read');
    await until(`localStorage.getItem(${JSON.stringify(legacyKey)}) === null`, 'the earlier record was not moved out of local storage');
    // Records are written by a worker from a blob URL: the engine must give workers the page's database.
    const keysSeenByAWorker = await app.browser.executeAsync(
      `const done = arguments[arguments.length - 1];
       const source = "const open = indexedDB.open('vebocode'); open.onsuccess = () => { const keys = open.result.transaction('sessoes').objectStore('sessoes').getAllKeys(); keys.onsuccess = () => postMessage(keys.result.length); }; open.onerror = () => postMessage('refused');";
       const worker = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
       worker.onmessage = (event) => done(event.data);
       worker.onerror = () => done('refused');`,
    );
    expect(keysSeenByAWorker).toBeGreaterThan(0);
  }, 120_000);
});
