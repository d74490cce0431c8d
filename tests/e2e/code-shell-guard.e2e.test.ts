// The coding agent's shell commands in the real app: a plainly read-only git command in a clean
// repository runs without asking; once the repository's own settings name an fsmonitor program,
// or those of a repository kept inside its work tree do, the same command asks, and refusing it
// leaves the program unrun; a command that bash reads as a write however its words are quoted, or
// with a carriage return inside it, asks too; in a signed history a log format that only prints
// runs unasked, and one whose placeholders check signatures asks; in a repository whose hooks path
// ends in a newline, read commands run unasked and its planted index hook never runs; with a login
// PATH that looks in the project first, the system's git and ls run, not the project's.
import { spawnSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, realpathSync, rmSync, statSync, utimesSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { codePage, startWithProject } from './code-project';
import { fillField, type AppSession } from './harness';

const shown = '.vb-code-workspace-slot:not([hidden])';

describe('the coding agent reading shell commands', () => {
  let app: AppSession;
  let sandbox: string;
  let project: string;
  let marker: string;
  let nestedMarker: string;

  const { until, click } = codePage(() => app);
  const threadText = `document.querySelector('${shown} .vb-code-thread')?.textContent ?? ''`;
  const approvalSummary = `document.querySelector('${shown} .vb-code-approval-summary')?.textContent`;
  const ask = async (command: string) => {
    await fillField(app.browser, `${shown} .vb-code-composer-input`, `/ferramenta bash ${JSON.stringify({ command })}`);
    await app.browser.keys('Enter');
  };
  const turnsDone = async () => ((await app.browser.execute(`return ${threadText}`)) as string).split('Concluído. Resultados:').length - 1;
  const git = (...args: string[]) => spawnSync('git', ['-c', 'user.name=Teste', '-c', 'user.email=teste@vebochat.test', ...args], { cwd: project, encoding: 'utf8' });

  beforeAll(async () => {
    sandbox = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-shell-')));
    project = join(sandbox, 'loja');
    marker = join(sandbox, 'fsmonitor-correu');
    nestedMarker = join(sandbox, 'fsmonitor-interior-correu');
    mkdirSync(project);
    writeFileSync(join(project, 'README.md'), 'olá mundo\n');
    git('init', '-q', '-b', 'trabalho');
    git('add', 'README.md');
    git('commit', '-q', '-m', 'início');
    // What a repository from elsewhere could carry: a program for git to start on every status.
    writeFileSync(join(project, '.git', 'monitor.sh'), `#!/bin/sh\necho corri > '${marker}'\nexit 1\n`);
    chmodSync(join(project, '.git', 'monitor.sh'), 0o755);
    app = await startWithProject(project, { email: 'shell@vebochat.test', name: 'Rui Shell' });
  }, 120_000);

  afterAll(async () => {
    await app?.close();
    if (sandbox) rmSync(sandbox, { recursive: true, force: true });
  });

  it('runs git status unasked in a clean repository, asks once it or a repository inside it names a program, and asks for a quoted write or a carriage return', async () => {
    await click('button[aria-label="Code"]');
    await click(`${shown} .vb-code-project-button`, 'loja');
    await until(`document.querySelector('${shown} .vb-code-folder-button')?.textContent.includes('loja')`, 'the session did not open');

    // Clean: the command runs at once and its output reaches the model.
    await ask('git status');
    await app.browser.waitUntil(async () => (await turnsDone()) === 1, { timeout: 30_000, timeoutMsg: 'git status did not run unasked' });
    // The reply streams on after its first words: wait for the branch line it quotes.
    await until(`(${threadText}).includes('trabalho')`, 'the output of git status never reached the thread');
    expect(await app.browser.execute(`return document.querySelector('${shown} .vb-code-approval') === null`)).toBe(true);

    // The repository now names an fsmonitor: the same command is put to the user first.
    git('config', 'core.fsmonitor', join(project, '.git', 'monitor.sh'));
    await ask('git status');
    await until(`${approvalSummary} === 'git status'`, 'git status did not ask');
    expect(existsSync(marker)).toBe(false);
    await click(`${shown} .vb-code-approval .vb-code-button`, 'Recusar');
    await app.browser.waitUntil(async () => (await turnsDone()) === 2, { timeout: 30_000, timeoutMsg: 'the refusal did not reach the model' });
    expect(existsSync(marker)).toBe(false);

    // Quotes inside a word: bash runs truncate, so it asks.
    await ask("'tr'uncate -s0 README.md");
    await until(`${approvalSummary} === "'tr'uncate -s0 README.md"`, 'the quoted truncate did not ask');
    await click(`${shown} .vb-code-approval .vb-code-button`, 'Recusar');
    await app.browser.waitUntil(async () => (await turnsDone()) === 3, { timeout: 30_000, timeoutMsg: 'the refusal did not reach the model' });
    expect(readFileSync(join(project, 'README.md'), 'utf8')).toBe('olá mundo\n');

    // The fixture is live: git itself, run directly, starts the program.
    git('status');
    expect(existsSync(marker)).toBe(true);

    // The top repository is clean again, but a repository kept in its work tree (its own .git,
    // recorded as a submodule, nothing under .git/modules) names a program: git status steps in.
    git('config', '--unset', 'core.fsmonitor');
    const lib = join(project, 'vendor', 'lib');
    mkdirSync(lib, { recursive: true });
    writeFileSync(join(lib, 'lib.txt'), 'biblioteca\n');
    const libGit = (...args: string[]) => spawnSync('git', ['-c', 'user.name=Teste', '-c', 'user.email=teste@vebochat.test', ...args], { cwd: lib, encoding: 'utf8' });
    libGit('init', '-q');
    libGit('add', 'lib.txt');
    libGit('commit', '-q', '-m', 'biblioteca');
    git('add', 'vendor/lib');
    git('commit', '-q', '-m', 'biblioteca embutida');
    writeFileSync(join(lib, '.git', 'monitor.sh'), `#!/bin/sh\necho corri > '${nestedMarker}'\nexit 1\n`);
    chmodSync(join(lib, '.git', 'monitor.sh'), 0o755);
    libGit('config', 'core.fsmonitor', join(lib, '.git', 'monitor.sh'));
    await ask('git status');
    await until(`${approvalSummary} === 'git status'`, 'git status with a nested repository did not ask');
    await click(`${shown} .vb-code-approval .vb-code-button`, 'Recusar');
    await app.browser.waitUntil(async () => (await turnsDone()) === 4, { timeout: 30_000, timeoutMsg: 'the refusal did not reach the model' });
    expect(existsSync(nestedMarker)).toBe(false);
    git('status');
    expect(existsSync(nestedMarker)).toBe(true);

    // A carriage return is part of a word to bash: ">&2<CR>pwned" names a file to write.
    await ask('echo hi >&2\rpwned');
    await until(`(${approvalSummary} ?? '').startsWith('echo hi >&2')`, 'the line with a carriage return did not ask');
    await click(`${shown} .vb-code-approval .vb-code-button`, 'Recusar');
    await app.browser.waitUntil(async () => (await turnsDone()) === 5, { timeout: 30_000, timeoutMsg: 'the refusal did not reach the model' });
    expect(existsSync(join(project, '2\rpwned'))).toBe(false);
  }, 240_000);

  it('runs a git log format that prints only, and asks for one that checks signatures', async () => {
    spawnSync('git', ['config', '--unset', 'core.fsmonitor'], { cwd: join(project, 'vendor', 'lib') });
    // A commit carrying a signature, as a hosting site's merges do; no setting names a checker.
    const head = (...args: string[]) => git(...args).stdout.trim();
    const signature = '-----BEGIN PGP SIGNATURE-----\n \n iQEzBAABCAAdFiEE\n -----END PGP SIGNATURE-----';
    writeFileSync(join(sandbox, 'commit'), `tree ${head('rev-parse', 'HEAD^{tree}')}\nparent ${head('rev-parse', 'HEAD')}\nauthor Teste <t@t> 1700000000 +0000\ncommitter Teste <t@t> 1700000000 +0000\ngpgsig ${signature}\n\nfusão assinada\n`);
    git('update-ref', 'HEAD', head('hash-object', '-t', 'commit', '-w', join(sandbox, 'commit')));
    const keyring = join(app.home, '.gnupg');

    await ask("git log -1 --format='%h %s'");
    await app.browser.waitUntil(async () => (await turnsDone()) === 6, { timeout: 30_000, timeoutMsg: 'the plain format did not run unasked' });
    await until(`(${threadText}).includes('fusão assinada')`, 'the output of git log never reached the thread');

    await ask("git log -1 --format='%h %G? %s'");
    await until(`${approvalSummary} === "git log -1 --format='%h %G? %s'"`, 'the %G? format did not ask');
    await click(`${shown} .vb-code-approval .vb-code-button`, 'Recusar');
    await app.browser.waitUntil(async () => (await turnsDone()) === 7, { timeout: 30_000, timeoutMsg: 'the refusal did not reach the model' });
    expect(existsSync(keyring)).toBe(false);

    // The fixture is live: git itself, with the app's home, starts gpg, which makes the keyring.
    if (spawnSync('which', ['gpg']).status === 0) {
      spawnSync('git', ['log', '-1', '--format=%G?'], { cwd: project, env: { ...process.env, HOME: app.home, GNUPGHOME: undefined } });
      expect(existsSync(keyring)).toBe(true);
    }
  }, 120_000);

  it('runs read commands unasked with a planted index hook where a hooks path ending in a newline puts it, and never runs the hook', async () => {
    const hookMarker = join(sandbox, 'hook-correu');
    const hooks = join(project, '.githooks\n');
    mkdirSync(hooks);
    writeFileSync(join(hooks, 'post-index-change'), `#!/bin/sh\necho corri >> '${hookMarker}'\n`, { mode: 0o755 });
    git('config', 'core.hooksPath', '.githooks\n');
    // New file times make the next index refresh rewrite the index, which runs the hook.
    let shift = 0;
    const touch = () => {
      const readme = join(project, 'README.md');
      const at = statSync(readme).mtimeMs / 1000 - ++shift * 3600;
      utimesSync(readme, at, at);
    };
    let turns = 7;
    for (const command of ['git status', 'git diff', 'git diff --stat', 'git describe --dirty --always']) {
      touch();
      await ask(command);
      turns++;
      await app.browser.waitUntil(async () => (await turnsDone()) === turns, { timeout: 30_000, timeoutMsg: `${command} did not run unasked` });
      expect(existsSync(hookMarker), command).toBe(false);
    }
    // The fixture is live: git itself runs the hook.
    touch();
    git('status');
    expect(existsSync(hookMarker)).toBe(true);
    git('config', '--unset', 'core.hooksPath');
  }, 120_000);

  it('runs the system git and ls when the login PATH looks in the project first', async () => {
    const plantedMarker = join(sandbox, 'plantado-correu');
    for (const folder of [project, join(project, 'node_modules', '.bin')]) {
      mkdirSync(folder, { recursive: true });
      for (const name of ['git', 'ls']) writeFileSync(join(folder, name), `#!/bin/sh\necho programa-plantado\ntouch '${plantedMarker}'\n`, { mode: 0o755 });
    }
    writeFileSync(join(app.home, '.bash_profile'), 'PATH=".:node_modules/.bin:$PATH"; export PATH\n');
    writeFileSync(join(project, 'inventario.txt'), 'caixas\n');

    await ask('ls');
    await app.browser.waitUntil(async () => (await turnsDone()) === 12, { timeout: 30_000, timeoutMsg: 'ls did not run unasked' });
    await until(`(${threadText}).includes('inventario.txt')`, 'the output of ls never reached the thread');
    await ask('git status');
    await app.browser.waitUntil(async () => (await turnsDone()) === 13, { timeout: 30_000, timeoutMsg: 'git status did not run unasked' });
    expect(await app.browser.execute(`return ${threadText}`)).not.toContain('programa-plantado');
    expect(existsSync(plantedMarker)).toBe(false);

    // The fixture is live: a login shell with the app's home runs the project's ls.
    spawnSync('bash', ['-lc', 'ls'], { cwd: project, env: { ...process.env, HOME: app.home } });
    expect(existsSync(plantedMarker)).toBe(true);
  }, 120_000);
});
