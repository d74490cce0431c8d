// Files that hold far more than they should, or are no files at all, read by the real app: a
// project memory of 100 MB (sparse) and of 300 MB (text), and the app's own window-theme and
// code-roots.json as a link to /dev/zero, a named pipe and a 100 MB file. The app starts, answers,
// says what it left unread, and its process stays within bounds.
import { closeSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, realpathSync, rmSync, symlinkSync, truncateSync, writeFileSync, writeSync } from 'node:fs';
import { spawnSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { codePage, startInProject } from './code-project';
import { appPid, control, serviceUrl, startApp, type AppSession } from './harness';
import { readProc } from './web-process';

const shown = '.vb-code-workspace-slot:not([hidden])';
const mb = 1024 * 1024;

// A process's resident size and its peak since the peak was last reset, in bytes.
const residentBytes = (pid: number, field: 'VmRSS' | 'VmHWM') => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(readProc(`/proc/${pid}/status`))?.[1] ?? 0) * 1024;
const resetPeak = (pid: number) => writeFileSync(`/proc/${pid}/clear_refs`, '5');

// 300 MB of numbered lines, written a block at a time.
function writeTextFile(path: string, bytes: number): void {
  const line = (n: number) => `linha ${String(n).padStart(9, '0')} ${'x'.repeat(80)}\n`;
  const fd = openSync(path, 'w');
  let n = 1;
  for (let written = 0; written < bytes; ) {
    const block = Array.from({ length: 10_000 }, () => line(n++)).join('');
    writeSync(fd, block);
    written += block.length;
  }
  closeSync(fd);
}

interface TurnRequest {
  body: { messages: { role: string; content: string }[] };
}
async function codeTurns(): Promise<TurnRequest[]> {
  return ((await (await fetch(`${serviceUrl}/__test/requests?path=/api/code/turn&method=POST`)).json()) as { requests: TurnRequest[] }).requests;
}

describe('a project memory far too large', () => {
  let app: AppSession;
  let project: string;
  const { until, click } = codePage(() => app);
  const threadText = `document.querySelector('${shown} .vb-code-thread')?.textContent ?? ''`;
  const idle = `!document.querySelector('${shown} [aria-label="Parar tarefa"]')`;

  // Runs one request with the memory file in place; answers the model turns it made and how much
  // the app's process grew meanwhile (its peak over its size before).
  const runRequest = async (request: string, calls: { name: string; args: unknown }[], done: string) => {
    const pid = appPid(app.env);
    const before = residentBytes(pid, 'VmRSS');
    resetPeak(pid);
    await control('/__test/code-turns', { turns: [{ text: 'Vou ler.', calls }] });
    await until(`!document.querySelector('${shown} .vb-code-composer-input')?.disabled`, 'the composer is not ready');
    await (await app.browser.$(`${shown} .vb-code-composer-input`)).setValue(request);
    await app.browser.keys('Enter');
    await until(`(${threadText}).includes(${JSON.stringify(done)}) && ${idle}`, 'the request did not end', 90_000);
    const turns = (await codeTurns()).filter((t) => t.body.messages.some((m) => m.role === 'user' && m.content === request));
    const grown = residentBytes(pid, 'VmHWM') - before;
    console.log(request, `app process peak +${(grown / mb).toFixed(1)} MiB`);
    return { turns, grown };
  };

  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-bounded-')));
    writeFileSync(join(project, 'VEBO.md'), '');
    truncateSync(join(project, 'VEBO.md'), 100 * mb);  // nothing on the disk
    spawnSync('git', ['init', '-q', '-b', 'trabalho'], { cwd: project });
    app = await startInProject(project, { email: 'memoria@vebochat.test', name: 'Rosa Memória' });
  }, 120_000);

  afterAll(async () => {
    await app?.close();
    if (project) rmSync(project, { recursive: true, force: true });
  });

  it('starts the task with the start of a sparse 100 MB memory and tells the model it was cut', async () => {
    const { turns, grown } = await runRequest('lê as regras do projeto', [], 'Vou ler.');
    const [system] = turns[0].body.messages;
    expect(system.content).toContain('(de VEBO.md)\n');
    expect(system.content).toContain('\n…\n(VEBO.md tem 100 MB: só se leu o início.)');
    expect(grown).toBeLessThan(100 * mb);
  }, 120_000);

  it('starts the task with 300 MB of text as the memory, and read_file shows a part of it', async () => {
    writeTextFile(join(project, 'VEBO.md'), 300 * mb);
    const { turns, grown } = await runRequest('lê o início das regras', [{ name: 'read_file', args: { path: 'VEBO.md', offset: 2, limit: 2 } }], 'Concluído. Resultados:');
    const [system] = turns[0].body.messages;
    expect(system.content).toContain(`(de VEBO.md)\nlinha 000000001 ${'x'.repeat(80)}\n`);
    expect(system.content).toMatch(/\n\(VEBO\.md tem 30\d(,\d)? MB: só se leu o início\.\)/);
    const tool = turns.at(-1)!.body.messages.at(-1)!;
    expect(tool.role).toBe('tool');
    expect(tool.content).toBe(
      `2\tlinha 000000002 ${'x'.repeat(80)}\n3\tlinha 000000003 ${'x'.repeat(80)}\n\n` +
        `(VEBO.md tem ${/VEBO\.md tem (\S+ MB)/.exec(system.content)![1]}, grande de mais para o ler inteiro. Mostram-se as linhas 2 a 3. Lê outras partes com offset e limit, ou procura o que precisas com o grep.)`,
    );
    expect(grown).toBeLessThan(100 * mb);
  }, 180_000);
});

describe("the app's own files replaced by a device, a pipe or a huge file", () => {
  let project: string;
  let plainPeak = 0;

  const replace = (file: string, kind: 'zero' | 'pipe' | 'huge') => {
    if (kind === 'zero') symlinkSync('/dev/zero', file);
    else if (kind === 'pipe') spawnSync('mkfifo', [file]);
    else {
      writeFileSync(file, file.endsWith('.json') ? JSON.stringify([project]).slice(0, -1) : 'dark\n');
      truncateSync(file, 100 * mb);
    }
  };
  const asideIn = (dir: string, name: string) => readdirSync(dir).filter((entry) => entry.startsWith(`${name}.damaged-`));

  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-own-files-')));
    // A plain start, for the size the app's process reaches on its own.
    const plain = await startApp();
    try {
      expect(await plain.bridge('code_project_approved', { root: project })).toEqual({ ok: false });
      plainPeak = residentBytes(appPid(plain.env), 'VmHWM');
    } finally {
      await plain.close();
    }
  }, 120_000);

  afterAll(() => {
    if (project) rmSync(project, { recursive: true, force: true });
  });

  const rows = [
    { theme: 'zero', roots: 'pipe' },
    { theme: 'pipe', roots: 'huge' },
    { theme: 'huge', roots: 'zero' },
  ] as const;
  it.each(rows)('starts and answers with window-theme as $theme and code-roots.json as $roots', async ({ theme, roots }) => {
    const app = await startApp({
      prepare: (dataDir) => {
        mkdirSync(dataDir, { recursive: true, mode: 0o700 });
        replace(join(dataDir, 'window-theme'), theme);
        replace(join(dataDir, 'code-roots.json'), roots);
      },
    });
    try {
      // The first command that reads the approved folders answers; the whole paths at the start of a
      // huge file still count.
      expect(await app.bridge('code_project_approved', { root: project })).toEqual({ ok: roots === 'huge' });
      expect(asideIn(app.dataDir, 'window-theme')).toHaveLength(1);
      expect(readdirSync(app.dataDir)).not.toContain('window-theme');
      expect(asideIn(app.dataDir, 'code-roots.json')).toHaveLength(1);
      expect(JSON.parse(readFileSync(join(app.dataDir, 'code-roots.json'), 'utf8'))).toEqual(roots === 'huge' ? [project] : []);
      const peak = residentBytes(appPid(app.env), 'VmHWM');
      console.log(`window-theme ${theme}, code-roots.json ${roots}: app process peak ${(peak / mb).toFixed(0)} MiB, plain start ${(plainPeak / mb).toFixed(0)} MiB`);
      expect(peak).toBeLessThan(plainPeak + 50 * mb);
    } finally {
      await app.close();
    }
  }, 120_000);
});
