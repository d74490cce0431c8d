// One computer's data folder across starts of the app: kept between them (links and all), each
// start on a copy of it that a fault may change first.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { endInstance, startApp, type AppSession } from './harness';

// Every value of the copy database, as the page reads it.
export const copyValues = (app: AppSession) =>
  app.browser.executeAsync((done: (values: unknown[]) => void) => {
    const request = indexedDB.open('vebochat-guardado', 1);
    request.onerror = () => done([]);
    request.onsuccess = () => {
      const all = request.result.transaction('valores').objectStore('valores').getAll();
      all.onsuccess = () => done(all.result);
      all.onerror = () => done([]);
    };
  });

// A fault put in place before a start; what it answers is undone once the app has ended.
export type Fault = (dataDir: string) => void | (() => void);

export function computer() {
  const kept = mkdtempSync(join(tmpdir(), 'vebo-e2e-computer-'));
  let app: AppSession | undefined;
  let undo: (() => void) | void;
  const copy = (from: string, to: string) => {
    mkdirSync(to, { recursive: true });
    const done = spawnSync('cp', ['-a', `${from}/.`, to]);
    if (done.status !== 0) throw new Error(`cp: ${done.stderr}`);
  };
  return {
    get app() {
      return app!;
    },
    async start(fault: Fault = () => {}) {
      app = await startApp({ prepare: (dataDir) => (copy(kept, dataDir), (undo = fault(dataDir))) });
      return app;
    },
    // Quits, so the engine writes its storage out, and keeps the folder for the next start.
    async quit() {
      if (!app) return;
      await app.browser.deleteSession().catch(() => {});
      await endInstance(app.env);
      undo?.();
      undo = undefined;
      rmSync(kept, { recursive: true, force: true });
      copy(app.dataDir, kept);
      await app.close();
      app = undefined;
    },
    async end() {
      if (app) await endInstance(app.env);
      undo?.();
      await app?.close();
      rmSync(kept, { recursive: true, force: true });
    },
  };
}
