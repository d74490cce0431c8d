// Sign-in in the real application against the stand-in service: the browser flow through the
// system's URL handler and the deep link of a second launch, the signed-in frame with the
// account, sign-out, a restart while signed in, and desktops where no browser opens the page
// (where the page's address can be copied into any browser and the link pasted back).
import { rmSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { fillField, reloadPage, serviceUrl, startApp, waitForComposer, type AppSession } from './harness';
import {
  captureBrowser,
  click,
  dataDirsWithoutBrowsers,
  followSignIn,
  installBrowser,
  pageText,
  waitFor,
} from './signin-browser';

const account = { email: `entrada-${Date.now()}@vebochat.test`, name: 'Rita Entrada' };
const accountButton = `button[aria-label="Abrir menu da conta de ${account.name}"]`;

// The app may still be writing its caches while its private HOME is removed; that leftover
// does not matter to the test, so the removal is retried once the process is surely gone.
async function closeApp(session: AppSession): Promise<void> {
  try {
    await session.close();
  } catch {
    await new Promise((done) => setTimeout(done, 500));
    rmSync(session.home, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
}

describe('signing in through the browser', () => {
  let app: AppSession;
  let browser: ReturnType<typeof captureBrowser>;
  let link = '';

  beforeAll(async () => {
    app = await startApp({ prepare: (_dataDir, home) => void (browser = captureBrowser(home)) });
    // The keyring lives as long as the whole run: start from no credential.
    await app.bridge('token_clear');
    await reloadPage(app);
  });
  afterAll(async () => {
    await app?.bridge('token_clear').catch(() => {});
    if (app) await closeApp(app);
  });

  it('shows the sign-in screen on the first start', async () => {
    await waitFor(app, 'h1', 'Bem-vindo de volta');
    expect(await pageText(app)).toContain('Continuar com email');
  });

  it('opens the service’s sign-in page in the system browser', async () => {
    await click(app, 'button', 'Continuar com email');
    await app.browser.waitUntil(async () => browser.opened().length > 0, { timeout: 10_000, timeoutMsg: 'no browser was opened' });
    const [url] = browser.opened();
    expect(url).toMatch(new RegExp(`^${serviceUrl}/mobile-auth\\?client=desktop&state=[\\w-]{43}&challenge=[\\w-]{43}$`));
    await waitFor(app, 'h1', 'Continua no browser');
    link = await followSignIn(url, account);
    expect(link).toMatch(/^morquelta:\/\/auth\?state=[\w-]{43}&code=[\w-]{50,}$/);
  });

  it('signs in when a second launch hands over the link', async () => {
    expect(await app.launchAgain([link])).toBe(0);
    await waitFor(app, accountButton);
  });

  it('shows the account in the menu and in the rail', async () => {
    await click(app, accountButton);
    await waitFor(app, '.vb-usermenu-header', account.email);
    await click(app, '.vb-nav-item', 'Biblioteca');
    await waitFor(app, '.vb-app-rail .vb-user-name', account.name);
  });

  it('goes straight to the signed-in frame after a restart', async () => {
    await closeApp(app);
    app = await startApp();
    await waitFor(app, accountButton);
    expect(await pageText(app)).not.toContain('Bem-vindo de volta');
  });

  it('signs out to the sign-in screen and leaves no credential in the keychain', async () => {
    await click(app, accountButton);
    await click(app, '[role="menuitem"]', 'Terminar sessão');
    await waitFor(app, 'h1', 'Bem-vindo de volta');
    await app.browser.waitUntil(async () => (await app.bridge('token_get')).ok === null, {
      timeout: 5_000,
      timeoutMsg: 'the keychain still holds the credential',
    });
  });
});

// Either no handler for web addresses at all, or one that exits with an error: the screen
// says so, with what the system or the handler said.
describe.each([
  { desktop: 'no browser is installed', body: null, reason: /\S/ },
  { desktop: 'its browser fails to start', body: 'echo "Não há ecrã disponível" >&2; exit 3', reason: /Não há ecrã disponível/ },
])('signing in on a desktop where $desktop', ({ body, reason }) => {
  let app: AppSession;
  const share = dataDirsWithoutBrowsers();

  beforeAll(async () => {
    app = await startApp({
      env: { XDG_DATA_DIRS: share },
      prepare: (_dataDir, home) => void (body !== null && installBrowser(home, body)),
    });
    await app.bridge('token_clear');
    await reloadPage(app);
  });
  afterAll(async () => {
    await app?.bridge('token_clear').catch(() => {});
    if (app) await closeApp(app);
    rmSync(share, { recursive: true, force: true });
  });

  it('shows the failure and the reason beside "Abrir novamente", and says so again on a second try', async () => {
    await click(app, 'button', 'Continuar com email');
    await waitFor(app, '[role="alert"]', 'Não foi possível abrir o browser. Tenta Abrir novamente.');
    const shown = await app.browser.execute(() => document.querySelector('.vb-login-reason')?.textContent?.trim() ?? '');
    expect(shown).toMatch(reason);
    expect(await pageText(app)).toContain('Abrir novamente');
    await click(app, 'button', 'Abrir novamente');
    await waitFor(app, '[role="alert"]', 'Não foi possível abrir o browser. Recomeça o login.');
    await click(app, 'button', 'Cancelar e escolher outro método');
    await waitFor(app, 'h1', 'Bem-vindo de volta');
  });

  it('shows the sign-in address to copy into any browser, and signs in with the link pasted back', async () => {
    await click(app, 'button', 'Continuar com email');
    await waitFor(app, '[role="alert"]', 'Não foi possível abrir o browser. Tenta Abrir novamente.');
    const address = await app.browser.execute(() => (document.getElementById('desktop-auth-address') as HTMLInputElement | null)?.value ?? '');
    expect(address).toMatch(new RegExp(`^${serviceUrl}/mobile-auth\\?client=desktop&state=[\\w-]{43}&challenge=[\\w-]{43}$`));
    await click(app, 'button', 'Copiar');
    await waitFor(app, 'button', 'Copiado');
    const copied = await app.browser.executeAsync((done: (text: string) => void) => {
      navigator.clipboard.readText().then(done, (error: unknown) => done(`unreadable: ${String(error)}`));
    });
    expect(copied).toBe(address);

    const link = await followSignIn(address, { email: `manual-${Date.now()}@vebochat.test`, name: 'Rui Manual' });
    await fillField(app.browser, '#desktop-auth-code', link);
    await click(app, 'button', 'Concluir entrada');
    await waitForComposer(app);
  });
});
