// A code project the app already knows, for the code workspace's end-to-end tests: the folder is
// among the approved ones before the app starts, and listed as a recent project named "loja".
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { createTestUser, reloadPage, signIn, startApp, waitForComposer, type AppSession } from './harness';

export async function startWithProject(project: string, user: { email: string; name: string }): Promise<AppSession> {
  const app = await startApp({
    prepare: (dataDir) => {
      mkdirSync(dataDir, { recursive: true, mode: 0o700 });
      writeFileSync(join(dataDir, 'code-roots.json'), JSON.stringify([project], null, 2), { mode: 0o600 });
    },
  });
  const token = await createTestUser(user.email, user.name);
  const addRecent = () =>
    app.browser.execute((path: string) => localStorage.setItem('vebocode.recents', JSON.stringify([{ path, name: 'loja', at: Date.now() }])), project);
  await addRecent();
  await signIn(app, token);
  // Under load the engine can lose a local-storage write made just before the page reloads.
  if (!(await app.browser.execute(() => localStorage.getItem('vebocode.recents')))) {
    await addRecent();
    await reloadPage(app);
    await waitForComposer(app);
  }
  return app;
}
