// What the stall benches share: the app signed in beside an optional load, and a watch of the
// page's frames and a 50 ms timer from `startStallWatch` until `stopStallWatch`: the longest gap
// between two frames and the longest lateness of the timer (a task that held the page's thread),
// in ms.
import { spawn } from 'node:child_process';
import { availableParallelism } from 'node:os';
import setup from './global-setup.ts';
import { createTestUser, signIn, startApp, type AppSession } from './harness.ts';

export interface Stalls {
  frameGap: number;
  late: number;
}

export const startStallWatch = (app: AppSession) =>
  app.browser.execute(() => {
    const watch = { frameGap: 0, late: 0, running: true };
    (window as unknown as { stallWatch: typeof watch }).stallWatch = watch;
    let lastFrame = performance.now();
    const frame = (now: number) => {
      watch.frameGap = Math.max(watch.frameGap, now - lastFrame);
      lastFrame = now;
      if (watch.running) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    let due = performance.now() + 50;
    const tick = () => {
      const now = performance.now();
      watch.late = Math.max(watch.late, now - due);
      due = now + 50;
      if (watch.running) setTimeout(tick, 50);
    };
    setTimeout(tick, 50);
  });

export const stopStallWatch = async (app: AppSession): Promise<Stalls> =>
  (await app.browser.execute(() => {
    const watch = (window as unknown as { stallWatch: Stalls & { running: boolean } }).stallWatch;
    watch.running = false;
    return watch;
  })) as Stalls;

// Runs `measure` in the app, signed in, against the stand-in service; with `busy`, as many
// spinning processes as the machine has cores run beside it (`measure` learns how many, and the
// account's e-mail address for the service's test controls).
export async function withStallBench(
  busy: boolean,
  measure: (app: AppSession, spinning: number, email: string) => Promise<void>,
): Promise<void> {
  const spinners = busy ? Array.from({ length: availableParallelism() }, () => spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' })) : [];
  const stopService = await setup();
  let app: AppSession | undefined;
  try {
    const email = `pausas-${Date.now()}@vebochat.test`;
    const token = await createTestUser(email, 'Teste Pausas');
    app = await startApp();
    await signIn(app, token);
    await measure(app, spinners.length, email);
  } finally {
    await app?.close().catch(() => {});
    await stopService();
    for (const spinner of spinners) spinner.kill();
  }
}
