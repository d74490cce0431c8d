// Code sessions opened one after another in the real app, one task each: a session the user left
// ends its mirror and stops polling the phone's commands, so the service sees polls only for the
// one in front; one of them opened again from the sidebar shows its thread as it was.
import { mkdtempSync, realpathSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { codePage, startInProject } from './code-project';
import { appPid, serviceUrl, type AppSession } from './harness';
import { pssMiB, webProcesses } from './web-process';

const shown = '.vb-code-workspace-slot:not([hidden])';
const input = `${shown} .vb-code-composer-input`;
// VEBO_E2E_SESSIONS=60 gives the figures of a long day.
const sessionsOpened = Number(process.env.VEBO_E2E_SESSIONS ?? 16);
const windowMs = 9_000;

interface RemoteSession {
  id: string;
  config: { cwd?: string; archived?: boolean };
  deleted: boolean;
  polls: number;
}

// The sessions of this test's folder: other test files share the stand-in.
let folder = '';
const remoteSessions = async () =>
  ((await (await fetch(`${serviceUrl}/__test/code-sessions`)).json()) as { sessions: RemoteSession[] }).sessions.filter((session) => session.config.cwd === folder);
const polls = (sessions: RemoteSession[]) => sessions.reduce((sum, session) => sum + session.polls, 0);
const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

// Polls a second over a few seconds, and whether any left session's count moved meanwhile.
async function pollRate(): Promise<{ perSecond: number; leftPolled: boolean }> {
  const left = (sessions: RemoteSession[]) => polls(sessions.filter((session) => session.deleted));
  const before = await remoteSessions();
  const started = Date.now();
  await pause(windowMs);
  const after = await remoteSessions();
  return { perSecond: ((polls(after) - polls(before)) * 1000) / (Date.now() - started), leftPolled: left(after) !== left(before) };
}

describe('code sessions left behind', () => {
  let app: AppSession;
  let project: string;
  const { until, click } = codePage(() => app);

  const sendTask = async (text: string) => {
    await until(`document.querySelector('${input}')`, 'the composer did not show');
    await (await app.browser.$(input)).addValue(text);
    await app.browser.keys('Enter');
    await until(`document.querySelector('${shown} .vb-code-thread')?.textContent.includes(${JSON.stringify(text)})`, `no answer to ${text}`);
    await until(`!document.querySelector('${shown} .vb-code-working')`, `${text} did not end`);
  };

  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-code-sessions-')));
    folder = project;
    app = await startInProject(project, { email: `sessoes-${Date.now()}@vebochat.test`, name: 'Ana Sessões' });
  }, 120_000);

  afterAll(async () => {
    await app?.close();
    if (project) rmSync(project, { recursive: true, force: true });
  });

  it('polls only for the session in front, and a left one opens again as it was', { timeout: 600_000 }, async () => {
    await sendTask('pedido 0');
    const web = () => webProcesses(appPid(app.env)).reduce((sum, pid) => sum + pssMiB(pid), 0);
    const one = { ...(await pollRate()), memory: web() };
    expect(one.perSecond).toBeGreaterThan(0);
    for (let k = 1; k < sessionsOpened; k++) {
      await click(`${shown} .vb-nav-item[title="Nova sessão neste projeto"]`);
      await until(`document.querySelector('${shown} .vb-code-home')`, 'no new session showed');
      await sendTask(`pedido ${k}`);
    }
    // Only the blank workspace and the one in front stay mounted.
    await until(`document.querySelectorAll('.vb-code-workspace-slot').length === 2`, 'left sessions stayed mounted');
    await until(`document.querySelectorAll('.vb-code-workspace-slot[hidden]').length === 1`, 'more than one workspace is shown');

    // The history upload leaves archived copies, which nobody polls.
    const live = async () => (await remoteSessions()).filter((session) => !session.deleted && !session.config.archived);
    await expect.poll(async () => (await live()).length, { timeout: 15_000 }).toBe(1);
    const many = { ...(await pollRate()), memory: web() };
    console.log(
      `${sessionsOpened} sessions: ${many.perSecond.toFixed(2)} polls/s (one session ${one.perSecond.toFixed(2)}), ` +
        `web process ${one.memory.toFixed(0)} → ${many.memory.toFixed(0)} MiB`,
    );
    expect(many.leftPolled).toBe(false);
    expect(many.perSecond).toBeLessThanOrEqual(2 * one.perSecond);

    const earlier = `pedido ${sessionsOpened - 3}`;
    await click(`${shown} .vb-code-session`, earlier);
    await until(`document.querySelector('${shown} .vb-code-user')?.textContent === '${earlier}'`, 'the left session did not open again');
    await until(`document.querySelector('${shown} .vb-code-thread')?.textContent.includes('Vebo Code de testes')`, 'its answer did not come back');
    expect(await app.browser.execute((s: string) => document.querySelectorAll(`${s} .vb-code-user`).length, shown)).toBe(1);
  });
});
