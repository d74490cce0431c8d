// The native side's own files and the keychain on a machine that misbehaves: a damaged list of
// approved folders at start, a Secret Service out of reach or locked at start, and a theme that
// cannot be kept. Each is said to the user, and nothing that could still be read is lost.
import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { activeWindowName, downloadsFolder } from './downloads';
import { createTestUser, signIn, startApp, waitForComposer, type AppSession } from './harness';
import { threadPage } from './thread';

// The error notices the page shows; each lasts seconds, so tests look for them at once.
const errorToasts = `[...document.querySelectorAll('.vb-toast-error span')].map((e) => e.textContent)`;

describe('a damaged code-roots.json at start', () => {
  let app: AppSession;
  let parent: string;
  let kept: string;
  let other: string;
  const damaged = () => `[\n  "${kept}",\n  "${other}",\n  "${parent}`;
  const { until, page } = threadPage(() => app);

  beforeAll(async () => {
    parent = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-roots-')));
    kept = join(parent, 'app');
    other = join(parent, 'lib');
    mkdirSync(kept);
    mkdirSync(other);
    app = await startApp({
      prepare: (dataDir) => {
        mkdirSync(dataDir, { recursive: true, mode: 0o700 });
        // Cut short mid-path, as a full disk leaves it: what is left of the last path names their parent.
        writeFileSync(join(dataDir, 'code-roots.json'), damaged(), { mode: 0o600 });
      },
    });
  });
  afterAll(async () => {
    await app?.close();
    if (parent) rmSync(parent, { recursive: true, force: true });
  });

  it('tells the user, keeps the readable approvals and keeps the damaged copy', async () => {
    await until(`${errorToasts}.some((t) => t.includes('estava danificado'))`, 'no notice about the damaged file');
    const [notice] = await page<string[]>(errorToasts);
    const copies = readdirSync(app.dataDir).filter((name) => name.startsWith('code-roots.json.damaged-'));
    expect(copies).toHaveLength(1);
    expect(notice).toBe(
      'O ficheiro das pastas autorizadas do Vebo Code estava danificado. As pastas que se conseguiram ler continuam ' +
        `autorizadas; o ficheiro danificado foi guardado em ${join(app.dataDir, copies[0])}`,
    );
    expect(readFileSync(join(app.dataDir, copies[0]), 'utf8')).toBe(damaged());

    for (const [root, approved] of [[kept, true], [other, true], [parent, false]] as const) {
      expect(await app.bridge('code_project_approved', { root })).toEqual({ ok: approved });
    }
    expect(JSON.parse(readFileSync(join(app.dataDir, 'code-roots.json'), 'utf8'))).toEqual([kept, other]);

    // A later change of the list writes the list, never over the copy.
    expect(await app.bridge('code_forget_project', { root: other })).toEqual({ ok: null });
    expect(JSON.parse(readFileSync(join(app.dataDir, 'code-roots.json'), 'utf8'))).toEqual([kept]);
    expect(readFileSync(join(app.dataDir, copies[0]), 'utf8')).toBe(damaged());
    expect(await app.bridge('code_roots_notice')).toEqual({ ok: null });
  });
});

describe('a Secret Service out of reach at start', () => {
  const unreadable =
    'Não foi possível ler a sessão no porta-chaves do sistema. Desbloqueia o porta-chaves e volta a abrir a app, ou inicia sessão de novo.';
  const noBus = { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/vebo-e2e-bus' };
  let token: string;
  let app: AppSession | undefined;

  beforeAll(async () => {
    token = await createTestUser(`porta-chaves-${Date.now()}@vebochat.test`, 'Porta Chaves');
    // The credential is stored in the run's keyring first, as a signed-in user's would be.
    const signedIn = await startApp();
    try {
      await signIn(signedIn, token);
    } finally {
      await signedIn.close();
    }
  });
  afterAll(async () => {
    await app?.close();
    const clearing = await startApp();
    await clearing.bridge('token_clear');
    await clearing.close();
  });

  it('says on the sign-in screen that the keychain could not be read', async () => {
    app = await startApp({ env: noBus });
    const { until, page } = threadPage(() => app!);
    await until(`document.querySelector('.vb-login-erro')?.textContent`, 'the sign-in screen said nothing');
    expect(await page('document.querySelector(".vb-login-erro").textContent')).toBe(unreadable);
    expect(await page('document.querySelector("h1.vb-login-title").textContent')).toBe('Bem-vindo de volta');
    expect(await app.bridge('token_get')).toEqual({ err: unreadable });
    await app.close();
    app = undefined;
  });

  it('still signs in from the former device-token file', async () => {
    app = await startApp({
      env: noBus,
      prepare: (dataDir) => {
        mkdirSync(dataDir, { recursive: true, mode: 0o700 });
        writeFileSync(join(dataDir, 'device-token'), `${token}\n`, { mode: 0o600 });
      },
    });
    await waitForComposer(app);
    expect(readFileSync(join(app.dataDir, 'device-token'), 'utf8')).toBe(`${token}\n`);
  });
});

describe('a locked keyring at start', () => {
  const lockedLine =
    'A app está à espera que desbloqueies o porta-chaves do sistema para abrir a tua sessão. Se uma janela te pedir a palavra-passe, escreve-a lá.';
  const secrets = (env: NodeJS.ProcessEnv, method: string) =>
    spawnSync(
      'gdbus',
      ['call', '--session', '--dest', 'org.freedesktop.secrets', '--object-path', '/org/freedesktop/secrets', '--method', `org.freedesktop.Secret.Service.${method}`, "['/org/freedesktop/secrets/collection/login']"],
      { env, encoding: 'utf8' },
    );
  // The desktop's password prompt, answered as the user would (the run's keyring password).
  const answerPrompt = (env: NodeJS.ProcessEnv) => {
    const prompt = spawnSync('xdotool', ['search', '--class', 'gcr-prompter'], { env, encoding: 'utf8' }).stdout.trim().split('\n').pop();
    if (!prompt) return false;
    spawnSync('xdotool', ['windowactivate', '--sync', prompt], { env });
    spawnSync('xdotool', ['type', '--delay', '50', 'test'], { env });
    spawnSync('xdotool', ['key', 'Return'], { env });
    return true;
  };
  let app: AppSession | undefined;

  afterAll(async () => {
    if (app) {
      answerPrompt(app.env);
      await app.close();
    }
  });

  it('says under the logo that it waits for the keyring to be unlocked, and goes on once it is', async () => {
    const token = await createTestUser(`bloqueado-${Date.now()}@vebochat.test`, 'Porta Bloqueado');
    const first = await startApp();
    await signIn(first, token);
    await first.close();
    expect(secrets(first.env, 'Lock').status).toBe(0);

    app = await startApp();
    const session = app;
    const { until, page } = threadPage(() => session);
    await until(
      `document.querySelector('[role="status"][aria-label="A carregar VeboChat"] .vb-loading-line')?.textContent === ${JSON.stringify(lockedLine)}`,
      'not said that the app waits for the keyring to be unlocked',
    );
    await session.browser.waitUntil(async () => answerPrompt(session.env), { timeout: 20_000, interval: 500, timeoutMsg: 'no password prompt' });
    await waitForComposer(session);
    expect(await page(`document.querySelector('.vb-loading-line')`)).toBeNull();
    await session.bridge('token_clear');
  }, 120_000);
});

describe('a theme that cannot be kept for the next start', () => {
  let app: AppSession;
  const { until, page } = threadPage(() => app);

  beforeAll(async () => {
    const token = await createTestUser(`tema-${Date.now()}@vebochat.test`, 'Tema Fixo');
    app = await startApp({
      prepare: (dataDir) => {
        // A folder where the file goes: the write fails, whatever the permissions of the user.
        mkdirSync(join(dataDir, 'window-theme', 'x'), { recursive: true });
      },
    });
    await signIn(app, token);
  });
  afterAll(async () => {
    await app.bridge('token_clear').catch(() => {});
    await app?.close();
  });

  it('takes the theme and says it could not be kept', async () => {
    await (await app.browser.$('.vb-composer-input')).click().catch(() => {});
    await app.browser.keys(['Control', ',']);
    await until(`document.querySelector('dialog.vb-preferences-dialog')?.open`, 'the settings did not open');
    await page(`[...document.querySelectorAll('.vb-preferences-nav button')].find((b) => b.textContent.includes('Aparência')).click()`);
    await until(`document.querySelector('[role="radio"][aria-label="Escuro"]')`, 'no theme control');
    await page(`document.querySelector('[role="radio"][aria-label="Escuro"]').click()`);
    await until(`${errorToasts}.length > 0`, 'no notice about the theme');
    // Why and what to do, naming the folder; no system text.
    expect(await page(errorToasts)).toEqual([
      `Não foi possível guardar o tema neste computador: não foi possível escrever na pasta da app (${app.dataDir}). Verifica as permissões dessa pasta e se há espaço livre no disco.`,
    ]);
    expect(await page(`document.documentElement.getAttribute('data-theme')`)).toBe('dark');
  });
});

describe('a download saved to a disk that is full', () => {
  let app: AppSession | undefined;
  let folder = '';
  let mounted = false;

  beforeAll(async () => {
    app = await startApp({
      prepare: (_dataDir, home) => {
        folder = downloadsFolder(home);
        // A tiny disk of its own, filled to the last byte (mounting needs root, as the tests run).
        mounted = spawnSync('mount', ['-t', 'tmpfs', '-o', 'size=64k', 'tmpfs', folder]).status === 0;
        if (mounted) spawnSync('sh', ['-c', `cat /dev/zero > '${folder}/enche'`]);
      },
    });
  });
  afterAll(async () => {
    await app?.close();
    if (mounted) spawnSync('umount', ['-l', folder]);
  });

  it('says the file could not be saved', async (context) => {
    if (!mounted) context.skip('a tmpfs cannot be mounted here');
    const session = app!;
    const { page } = threadPage(() => session);
    await session.browser.execute(() => {
      const link = document.createElement('a');
      link.href = `data:text/plain,${'x'.repeat(200_000)}`;
      link.download = 'grande.txt';
      document.body.append(link);
      link.click();
      link.remove();
    });
    // The save dialog proposes the downloads folder; Enter answers it, as a user would.
    const main = activeWindowName(session);
    await session.browser.waitUntil(
      async () => {
        if (activeWindowName(session) !== main) spawnSync('xdotool', ['key', '--clearmodifiers', 'Return'], { env: session.env });
        return (await page<string[]>(errorToasts)).length > 0;
      },
      { timeout: 20_000, interval: 300, timeoutMsg: 'no notice about the download' },
    );
    const [notice] = await page<string[]>(errorToasts);
    expect(notice.startsWith('Não foi possível guardar a transferência: ')).toBe(true);
    // Followed by the engine's reason ("Cannot write destination file." in WebKitGTK 2.50).
    expect(notice.length).toBeGreaterThan('Não foi possível guardar a transferência: '.length);
  });
});
