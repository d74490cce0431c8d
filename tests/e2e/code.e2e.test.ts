// The code workspace's commands in the real application, through the script bridge:
// a folder approved beforehand in code-roots.json is listed, read, written and run in.
import { mkdirSync, mkdtempSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type AppSession } from './harness';

describe('a pre-approved project folder', () => {
  let app: AppSession;
  let project: string;
  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-project-')));
    writeFileSync(join(project, 'README.md'), 'olá\n');
    app = await startApp({
      prepare: (dataDir) => {
        mkdirSync(dataDir, { recursive: true, mode: 0o700 });
        writeFileSync(join(dataDir, 'code-roots.json'), JSON.stringify([project], null, 2), { mode: 0o600 });
      },
    });
  });
  afterAll(async () => {
    await app?.close();
    if (project) rmSync(project, { recursive: true, force: true });
  });

  it('lists, reads, writes and runs a command inside it', async () => {
    expect(await app.bridge('code_project_approved', { root: project })).toEqual({ ok: true });
    expect(await app.bridge('code_list_dir', { root: project, path: '.' })).toEqual({
      ok: [{ name: 'README.md', is_dir: false }],
    });
    expect(await app.bridge('code_read_file', { root: project, path: 'README.md' })).toEqual({ ok: 'olá\n' });

    expect(await app.bridge('code_write_file', { root: project, path: 'src/novo.txt', contents: 'novo' })).toEqual({
      ok: null,
    });
    expect(readFileSync(join(project, 'src/novo.txt'), 'utf8')).toBe('novo');
    const bytes = await app.bridge('code_read_bytes', { root: project, path: `${project}/src/novo.txt` });
    expect(Buffer.from(bytes.bytes ?? '', 'base64').toString()).toBe('novo');

    const run = await app.bridge('code_run_command', {
      root: project,
      command: 'cat src/novo.txt; echo; pwd; echo aviso >&2; exit 4',
      runId: 'e2e-run',
      timeoutMs: 20000,
    });
    expect(run.ok).toEqual({ code: 4, stdout: `novo\n${project}\n`, stderr: 'aviso\n', timedOut: false, cancelled: false });
  });

  it('refuses folders outside it', async () => {
    const access = 'O Vebo Code não tem acesso a esta pasta. Escolhe-a no seletor de pastas para a autorizar.';
    expect(await app.bridge('code_read_file', { root: '/etc', path: 'hostname' })).toEqual({ err: access });
    expect(await app.bridge('code_read_file', { root: project, path: '../../etc/hostname' })).toEqual({
      err: 'caminho fora do projeto: ../../etc/hostname',
    });
  });
});
