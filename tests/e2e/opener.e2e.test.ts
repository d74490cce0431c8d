// Opening an address in the system browser from the real app: what the desktop's default
// handler does decides the answer the page gets, so a browser that cannot start is reported.
import { writeFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { serviceUrl, startApp, type AppSession } from './harness';
import { installBrowser, testBrowserName } from './signin-browser';

describe('opening an address in the system browser', () => {
  let app: AppSession;
  let browserScript = '';
  beforeAll(async () => {
    app = await startApp({ prepare: (_dataDir, home) => void (browserScript = installBrowser(home, 'exit 0')) });
  });
  afterAll(async () => {
    await app?.close();
  });

  const cases: { handler: string; body: string; answer: { ok?: null; err?: RegExp } }[] = [
    { handler: 'exits at once with success', body: 'exit 0', answer: { ok: null } },
    { handler: 'keeps running, as a browser does', body: 'sleep 6', answer: { ok: null } },
    {
      handler: 'fails to start',
      body: 'echo "a preparar…" >&2; echo "Não há ecrã disponível" >&2; exit 3',
      answer: { err: new RegExp(`^${testBrowserName} could not open the address \\(exit status 3\\): Não há ecrã disponível$`) },
    },
    { handler: 'is killed', body: 'kill -9 $$', answer: { err: new RegExp(`^${testBrowserName} could not open the address \\(ended by Killed\\)$`) } },
  ];

  it.each(cases)('answers the page when the handler $handler', async ({ body, answer }) => {
    writeFileSync(browserScript, `#!/bin/sh\n${body}\n`);
    const reply = await app.bridge('plugin:opener|open_url', { url: `${serviceUrl}/mobile-auth?client=desktop` });
    if (answer.err) expect(reply.err).toMatch(answer.err);
    else expect(reply).toEqual({ ok: null });
  });
});
