// On a desktop without GL hardware (the test desktop: Xvfb, where Mesa's software rasteriser
// is the only GL device) the main view draws without accelerated compositing: its web process
// paints on the CPU directly and runs no software GL rasteriser at all.
import { existsSync, readdirSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { appPid, startApp, type AppSession } from './harness';
import { threadTicks, webProcesses } from './web-process';

// Mesa lists a hardware GL device for each render node; a machine with one keeps compositing.
const glHardware = existsSync('/dev/dri') && readdirSync('/dev/dri').some((node) => node.startsWith('renderD'));

describe.skipIf(glHardware)('drawing without GL hardware', () => {
  let app: AppSession;
  beforeAll(async () => {
    app = await startApp();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('paints the page with no software GL threads in its web process', async () => {
    const { browser } = app;
    // A few frames drawn, so a compositor would have started its rasteriser by now.
    await browser.executeAsync((done: () => void) => {
      let frames = 0;
      const next = () => (++frames === 5 ? done() : requestAnimationFrame(next));
      requestAnimationFrame(next);
    });
    const [web] = webProcesses(appPid(app.env));
    expect(web).toBeDefined();
    const threads = [...threadTicks(web).keys()];
    expect(threads).toContain('WebKitWebProces');
    expect(threads.filter((name) => name.startsWith('llvmpipe'))).toEqual([]);
  });
});
