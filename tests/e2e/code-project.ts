// A code project the app already knows, for the code workspace's end-to-end tests: the folder is
// among the approved ones before the app starts, and listed as a recent project named "loja".
import { mkdirSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { createTestUser, reloadPage, signIn, startApp, waitForComposer, type AppSession } from './harness';

export async function startWithProject(project: string, user: { email: string; name: string }): Promise<AppSession> {
  const app = await startApp({
    prepare: (dataDir) => {
      mkdirSync(dataDir, { recursive: true, mode: 0o700 });
      writeFileSync(join(dataDir, 'code-roots.json'), JSON.stringify([project], null, 2), { mode: 0o600 });
    },
  });
  const token = await createTestUser(user.email, user.name);
  // The recent folders are kept per account.
  const recentsKey = `vebocode.recents.${user.email}`;
  const addRecent = () =>
    app.browser.execute(
      (key: string, path: string) => localStorage.setItem(key, JSON.stringify([{ path, name: 'loja', at: Date.now() }])),
      recentsKey,
      project,
    );
  await addRecent();
  await signIn(app, token);
  // Under load the engine can lose a local-storage write made just before the page reloads.
  if (!(await app.browser.execute((key: string) => localStorage.getItem(key), recentsKey))) {
    await addRecent();
    await reloadPage(app);
    await waitForComposer(app);
  }
  return app;
}

// Waiting and clicking in the code workspace of the app that `current` answers at each call (a
// test may restart it). Conditions are page script text; a click goes to the first element of
// `selector` whose text holds `text`.
export function codePage(current: () => AppSession) {
  const until = (check: string, timeoutMsg: string, timeout = 30_000) =>
    current().browser.waitUntil(async () => (await current().browser.execute(`return !!(${check})`)) === true, { timeout, timeoutMsg, interval: 100 });
  const click = async (selector: string, text = '') => {
    await until(`[...document.querySelectorAll(${JSON.stringify(selector)})].some((e) => e.textContent.includes(${JSON.stringify(text)}))`, `nothing to click: ${selector} ${text}`);
    await current().browser.execute(
      (s: string, t: string) => [...document.querySelectorAll<HTMLElement>(s)].find((e) => e.textContent?.includes(t))?.click(),
      selector,
      text,
    );
  };
  return { until, click };
}

// The app started with the project, with a session on it open in the code workspace.
export async function startInProject(project: string, user: { email: string; name: string }): Promise<AppSession> {
  const app = await startWithProject(project, user);
  const { until, click } = codePage(() => app);
  const shown = '.vb-code-workspace-slot:not([hidden])';
  await click('button[aria-label="Code"]');
  await click(`${shown} .vb-code-project-button`, 'loja');
  await until(`document.querySelector('${shown} .vb-code-folder-button')?.textContent.includes('${basename(project)}')`, 'the session did not open');
  return app;
}
