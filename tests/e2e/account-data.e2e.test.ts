// Two accounts on one computer: what names one account's work (its unsent draft, its recent
// project folder, its coding sessions) neither shows to the next account that signs in nor goes
// out with that account's registration of this computer, and comes back when the first signs in
// again. Both sign in through the browser, as a person would.
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { SECOND_TEST_EMAIL, SECOND_TEST_NAME, TEST_EMAIL, TEST_NAME } from '../service/signin.ts';
import { eventually, reloadPage, serviceUrl, startApp, waitForComposer, type AppSession } from './harness';
import { captureBrowser, click, followSignIn, waitFor } from './signin-browser';

const shown = '.vb-code-workspace-slot:not([hidden])';
const first = { email: TEST_EMAIL, name: TEST_NAME };
const second = { email: SECOND_TEST_EMAIL, name: SECOND_TEST_NAME };
type Account = typeof first;

interface Recorded {
  method: string;
  body: unknown;
}

async function registrations(): Promise<Recorded[]> {
  const response = await fetch(`${serviceUrl}/__test/requests?path=/api/code/computers`);
  return ((await response.json()) as { requests: Recorded[] }).requests.filter((r) => r.method === 'POST');
}

describe('one account’s work on this computer, kept from the next account', () => {
  let app: AppSession;
  let browser: ReturnType<typeof captureBrowser>;
  let project: string;

  const composerValue = () => app.browser.execute(() => document.querySelector<HTMLTextAreaElement>('.vb-composer-input')?.value ?? null);
  const sidebarText = () => app.browser.execute((s: string) => document.querySelector(`${s} .vb-code-sidebar`)?.textContent ?? '', shown);

  async function signInAs(account: Account): Promise<void> {
    const asked = browser.opened().length;
    await click(app, 'button', 'Continuar com email');
    await app.browser.waitUntil(async () => browser.opened().length > asked, { timeout: 10_000, timeoutMsg: 'no browser was opened' });
    const link = await followSignIn(browser.opened().at(-1)!, account);
    expect(await app.launchAgain([link])).toBe(0);
    await waitFor(app, `button[aria-label="Abrir menu da conta de ${account.name}"]`);
    await waitForComposer(app);
  }

  async function signOut(account: Account): Promise<void> {
    await click(app, 'button[aria-label="Chat"]');
    await click(app, `button[aria-label="Abrir menu da conta de ${account.name}"]`);
    await click(app, '[role="menuitem"]', 'Terminar sessão');
    await waitFor(app, 'h1', 'Bem-vindo de volta');
  }

  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-contas-')));
    app = await startApp({
      prepare: (dataDir, home) => {
        mkdirSync(dataDir, { recursive: true, mode: 0o700 });
        writeFileSync(join(dataDir, 'code-roots.json'), JSON.stringify([project]), { mode: 0o600 });
        browser = captureBrowser(home);
      },
    });
    await app.bridge('token_clear');
    await reloadPage(app);
  }, 60_000);
  afterAll(async () => {
    await app?.bridge('token_clear').catch(() => {});
    await app?.close();
    if (project) rmSync(project, { recursive: true, force: true });
  });

  it('shows the next account no draft, folder or session of the first, sends none of its paths, and gives the first its draft back', async () => {
    await signInAs(first);
    // The first account's project, as a recent folder it opened, and a session in it.
    await app.browser.execute(
      (key: string, path: string) => localStorage.setItem(key, JSON.stringify([{ path, name: 'loja', at: Date.now() }])),
      `vebocode.recents.${first.email}`,
      project,
    );
    await reloadPage(app);
    await waitForComposer(app);
    await click(app, 'button[aria-label="Code"]');
    await click(app, `${shown} .vb-code-project-button`, 'loja');
    await waitFor(app, `${shown} .vb-code-session`);
    await app.browser.waitUntil(async () => (await registrations()).some((r) => JSON.stringify(r.body).includes(project)), {
      timeout: 20_000,
      timeoutMsg: 'the first account never registered its project',
    });

    // An unsent draft in the chat.
    const draft = 'o rascunho da primeira conta';
    await click(app, 'button[aria-label="Chat"]');
    await waitForComposer(app);
    await (await app.browser.$('.vb-composer-input')).addValue(draft);
    await eventually(composerValue).toBe(draft);

    await signOut(first);
    await fetch(`${serviceUrl}/__test/requests`, { method: 'DELETE' });
    await signInAs(second);
    // Long enough for a draft to have been read and shown.
    await new Promise((done) => setTimeout(done, 1500));
    expect(await composerValue()).toBe('');

    await click(app, 'button[aria-label="Code"]');
    await waitFor(app, `${shown} .vb-code-home h1`);
    const folder = project.split('/').at(-1)!;
    expect(await sidebarText()).not.toMatch(new RegExp(`loja|${folder}`));
    expect(await app.browser.execute((s: string) => document.querySelectorAll(`${s} .vb-code-session`).length, shown)).toBe(0);
    await app.browser.waitUntil(async () => (await registrations()).length >= 2, { timeout: 20_000, timeoutMsg: 'the second account did not register' });
    for (const registration of await registrations()) expect(JSON.stringify(registration.body)).not.toContain(project);

    await signOut(second);
    await signInAs(first);
    await eventually(composerValue).toBe(draft);
    await click(app, 'button[aria-label="Code"]');
    // Opened, the folder is listed by its own name.
    await eventually(sidebarText).toContain(folder);
  }, 240_000);
});
