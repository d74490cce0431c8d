/// <reference types="node" />
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it, vi } from 'vitest';
import { runTool } from '../../agent/loop';
import type { AgentTool, ApprovalRequest, ToolContext } from '../../agent/types';
import { fakeProject, projectRoot } from '../../test/fake-project';
import { decidePermission, emptyGrants } from '../permissions/decide';
import { readBuiltInSkill } from '../prompt/skills';
import { bashTool } from './bash';
import { editFileTool } from './edit-file';
import { fetchUrlTool, hostAllowed } from './fetch-url';
import { globTool } from './glob';
import { grepTool } from './grep';
import { htmlToText } from './html-to-text';
import { buildCodingTools, type ChangeRecorder } from './index';
import { listDirTool } from './list-dir';
import { confinePath, projectRelative, shellQuote } from './paths';
import { revertChange } from './projects';
import { partBytes, readFileTool } from './read-file';
import { writeFileTool } from './write-file';

function context(answer = true, signal = new AbortController().signal) {
  const asked: ApprovalRequest[] = [];
  const ctx: ToolContext = {
    cwd: projectRoot,
    signal,
    confirm: async (request) => {
      asked.push(request);
      return answer;
    },
  };
  return { ctx, asked };
}

describe('confinePath', () => {
  it.each<[string, string, string]>([
    ['/p/proj', 'src/a.ts', '/p/proj/src/a.ts'],
    ['/p/proj/', './src//b/../a.ts', '/p/proj/src/a.ts'],
    ['/p/proj', '.', '/p/proj'],
    ['/p/proj', '/p/proj/x', '/p/proj/x'],
    ['/p/proj', '../proj/x', '/p/proj/x'],
    ['/p/proj', '../proj2/x', 'caminho fora do projeto: ../proj2/x'],
    ['/p/proj', '/etc/passwd', 'caminho fora do projeto: /etc/passwd'],
    ['/p/proj', 'a\0b', 'Caminho inválido.'],
    ['C:\\Proj', 'src\\A.ts', 'C:/Proj/src/A.ts'],
    ['C:\\Proj', 'c:\\proj\\x', 'c:/proj/x'],
    ['C:\\Proj', 'D:\\x', 'caminho fora do projeto: D:\\x'],
    ['C:\\Proj', 'docs\\nul.txt', 'Caminho inválido.'],
    ['C:\\Proj', 'src/a:b', 'Caminho Windows inválido.'],
  ])('%s + %j', (root, path, expected) => {
    let outcome: string;
    try {
      outcome = confinePath(root, path);
    } catch (error) {
      outcome = (error as Error).message;
    }
    expect(outcome).toBe(expected);
  });

  it('gives paths relative to the root, and quotes for the shell', () => {
    expect(projectRelative('/p/proj/', '/p/proj')).toBe('.');
    expect(projectRelative('/p/proj', '/p/proj/src/a.ts')).toBe('src/a.ts');
    expect(shellQuote("it's")).toBe("'it'\\''s'");
  });
});

describe('reading tools', () => {
  it('reads a window of lines, numbered', async () => {
    fakeProject({ 'a.txt': 'um\ndois\ntrês\nquatro\ncinco', 'vazio.txt': '' });
    const read = readFileTool({ pageCheck: true });
    const { ctx } = context();
    expect(await read.run({ path: 'a.txt', offset: 3, limit: 2 }, ctx)).toEqual({ output: '3\ttrês\n4\tquatro' });
    expect(await read.run({ path: 'a.txt', offset: 9 }, ctx)).toEqual({ output: '(ficheiro vazio)' });
    expect(await read.run({ path: 'a.txt', offset: -4, limit: 'x' }, ctx)).toMatchObject({ output: expect.stringMatching(/^1\tum\n/) });
    expect(await read.run({ path: 'vazio.txt' }, ctx)).toEqual({ output: '1\t' });
    expect(await read.run({ path: '../../segredo' }, ctx)).toEqual({ output: 'Erro a ler: caminho fora do projeto: ../../segredo', isError: true });
  });

  it('reads a file too large to read whole a part at a time, and says how to read on', async () => {
    const lines = Array.from({ length: 5_000 }, (_, k) => `linha ${k + 1} ${'é'.repeat(100)}`);
    fakeProject({ 'grande.log': { large: lines.join('\n') }, 'uma-linha.bin': { large: 'ç'.repeat(partBytes) } });
    const read = readFileTool({ pageCheck: true });
    const { ctx } = context();
    const note = (shown: string) => `(grande.log tem 1 MB, grande de mais para o ler inteiro.${shown} Lê outras partes com offset e limit, ou procura o que precisas com o grep.)`;
    const rows = [
      { args: { offset: 10, limit: 2 }, lines: [10, 11], shown: ' Mostram-se as linhas 10 a 11.' },
      { args: { offset: 4_999 }, lines: [4_999, 5_000], shown: ' Mostram-se as linhas 4999 a 5000.' },
      { args: { offset: 6_000 }, lines: [], shown: '' },
    ];
    for (const row of rows) {
      const body = row.lines.length === 0 ? '(ficheiro vazio)' : row.lines.map((n) => `${n}\t${lines[n - 1]}`).join('\n');
      expect(await read.run({ path: 'grande.log', ...row.args }, ctx)).toEqual({ output: `${body}\n\n${note(row.shown)}` });
    }
    // The default of 2000 lines is held to one part: only whole lines, as many as it holds.
    const first = (await read.run({ path: 'grande.log' }, ctx)).output;
    const shownLines = first.split('\n\n')[0].split('\n');
    expect(shownLines.length).toBeLessThan(2000);
    expect(shownLines.at(-1)).toBe(`${shownLines.length}\t${lines[shownLines.length - 1]}`);
    // One line longer than a part: its start, cut at a whole character.
    const long = (await read.run({ path: 'uma-linha.bin' }, ctx)).output;
    expect(long.startsWith(`1\t${'ç'.repeat(partBytes / 2)}\n\n(uma-linha.bin tem 512 KB`)).toBe(true);
    expect(long).toContain('Da linha 1 só se mostra o início, que é longa de mais.');
  });

  it('refuses images without reading them, and reads the built-in skill', async () => {
    const project = fakeProject();
    const { ctx } = context();
    const image = await readFileTool({ pageCheck: false }).run({ path: ' logo.PNG ' }, ctx);
    expect(image).toEqual({
      output: 'logo.PNG é uma imagem, e tu não vês imagens: não a consegues ler, nem em nenhum outro formato. Verifica de outra maneira (os erros da consola, as medidas, os testes).',
      isError: true,
    });
    const skill = await readFileTool({ pageCheck: true }).run({ path: 'vebo:skills/apple-design/SKILL.md', limit: 2 }, ctx);
    expect(skill.output).toBe(`1\t---\n2\t${readBuiltInSkill('vebo:skills/apple-design/SKILL.md')!.split('\n')[1]}`);
    expect(project.bridge.calls).toEqual([]);
  });

  it('lists a folder without hidden entries and node_modules, folders marked', async () => {
    fakeProject({ '.git/HEAD': '', 'node_modules/x/i.js': '', 'src/a.ts': '', 'b.txt': '', 'Z.md': '' });
    expect(await listDirTool.run({ path: '' }, context().ctx)).toEqual({ output: 'Z.md\nb.txt\nsrc/' });
    expect(await listDirTool.run({ path: 'nada' }, context().ctx)).toEqual({ output: 'Erro: No such file or directory (os error 2)', isError: true });
  });

  it('runs find for glob and git grep or grep for grep, quoted', async () => {
    const project = fakeProject();
    project.onCommand((command) => ({ stdout: command.startsWith('find') ? './src/a.ts\n' : '' }));
    const { ctx } = context();
    expect(await globTool.run({ pattern: './src/**/*.ts' }, ctx)).toEqual({ output: './src/a.ts' });
    expect(project.commands[0]).toBe("find . -type f -not -path '*/node_modules/*' -not -path '*/.git/*' -not -path '*/.next/*' -path './src/*.ts' 2>/dev/null | head -300");
    expect(await grepTool.run({ pattern: "it's", path: 'src' }, ctx)).toEqual({ output: '(sem correspondências)' });
    expect(project.commands[1]).toBe(
      "if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then git grep -nI -E --untracked -- 'it'\\''s' -- 'src'; else grep -rnI -E --exclude-dir=node_modules --exclude-dir=.git -- 'it'\\''s' 'src'; fi 2>/dev/null | head -100",
    );
    expect(await grepTool.run({ pattern: 'x', path: '/etc' }, ctx)).toEqual({ output: 'Erro: caminho fora do projeto: /etc', isError: true });
    expect(project.commands).toHaveLength(2);
  });
});

describe('edit_file and write_file', () => {
  it('replaces one exact occurrence after approval, character for character', async () => {
    const project = fakeProject({ 'a.js': 'const a = 1;\nconst b = 2;\n' });
    const { ctx, asked } = context();
    const result = await editFileTool.run({ path: 'a.js', old_string: 'const b = 2;', new_string: 'const b = "$&";' }, ctx);
    expect(result).toEqual({ output: 'Editado a.js.' });
    expect(project.files.get('a.js')).toBe('const a = 1;\nconst b = "$&";\n');
    expect(asked[0]).toEqual({
      kind: 'edit',
      summary: 'Editar a.js',
      detail: '- const b = 2;\n+ const b = "$&";',
      patch: { caminho: 'a.js', antes: 'const a = 1;\nconst b = 2;\n', depois: 'const a = 1;\nconst b = "$&";\n' },
    });
  });

  it.each([
    ['twice', { old_string: 'x', new_string: 'y' }, 'old_string aparece 2× — torna-o único.'],
    ['missing', { old_string: 'z', new_string: 'y' }, 'old_string não encontrado no ficheiro.'],
    ['empty', { old_string: '', new_string: 'y' }, 'old_string vazio: indica o texto exato a substituir (para um ficheiro novo usa o write_file).'],
  ])('refuses an old text found %s and writes nothing', async (_name, args, output) => {
    const project = fakeProject({ 'a.txt': 'x x' });
    const { ctx, asked } = context();
    expect(await editFileTool.run({ path: 'a.txt', ...args }, ctx)).toEqual({ output, isError: true });
    expect(asked).toEqual([]);
    expect(project.writes).toEqual([]);
  });

  it('asks "Criar" for a missing file and "Escrever" for an existing one', async () => {
    fakeProject({ 'velho.txt': 'antes' });
    const { ctx, asked } = context();
    expect(await writeFileTool.run({ path: 'novo/n.txt', content: 'olá' }, ctx)).toEqual({ output: 'Escrito novo/n.txt.' });
    await writeFileTool.run({ path: 'velho.txt', content: 'depois' }, ctx);
    expect(asked.map((r) => [r.summary, r.patch?.antes])).toEqual([
      ['Criar novo/n.txt', ''],
      ['Escrever velho.txt', 'antes'],
    ]);
  });

  it('never takes an unreadable existing file for a new one', async () => {
    const project = fakeProject({ 'bin.dat': { error: 'stream did not contain valid UTF-8' } });
    const { ctx, asked } = context();
    expect(await writeFileTool.run({ path: 'bin.dat', content: 'x' }, ctx)).toEqual({ output: 'Erro a escrever: stream did not contain valid UTF-8', isError: true });
    expect(asked).toEqual([]);
    expect(project.writes).toEqual([]);
  });

  it.each([
    ['edit_file', editFileTool, { old_string: 'a', new_string: 'b' }, 'Erro a editar: '],
    ['write_file', writeFileTool, { content: 'b' }, 'Erro a escrever: '],
  ] as const)('%s writes nothing when the file changed while the user decided', async (_name, tool, args, prefix) => {
    const project = fakeProject({ 'f.txt': 'a' });
    const ctx: ToolContext = {
      ...context().ctx,
      confirm: async () => {
        project.files.set('f.txt', 'outra pessoa');
        return true;
      },
    };
    const result = await tool.run({ path: 'f.txt', ...args }, ctx);
    expect(result).toEqual({ output: `${prefix}O ficheiro foi alterado entretanto, enquanto esperava pela aprovação: não escrevi nada. Lê-o de novo antes de o alterar.`, isError: true });
    expect(project.writes).toEqual([]);
  });

  it('answers a refusal, and records an approved change before it is written, then whether it was', async () => {
    let project = fakeProject({ 'ok.txt': 'a', 'ro.txt': 'a' });
    const log: string[] = [];
    const onChange: ChangeRecorder = async (request) => {
      log.push(`${request.summary}: gravada com o ficheiro a «${project.files.get(request.patch!.caminho)}»`);
      return (written) => void log.push(`${request.summary}: ${written ? 'escrita' : 'não escrita'}`);
    };
    const tools = buildCodingTools({ allowList: [], onChange });
    const write = tools.find((tool) => tool.name === 'write_file')!;
    expect(await write.run({ path: 'ok.txt', content: 'b' }, context(false).ctx)).toEqual({
      output: 'A pessoa recusou este pedido: não foi feito. Não voltes a tentar o mesmo sem lhe perguntar o que prefere.',
      isError: true,
    });
    project.bridge.handle('code_write_file', () => {
      throw new Error('Permission denied (os error 13)');
    });
    expect((await write.run({ path: 'ro.txt', content: 'b' }, context().ctx)).output).toBe('Erro a escrever: Permission denied (os error 13)');
    project = fakeProject({ 'ok.txt': 'a' });
    await write.run({ path: 'ok.txt', content: 'b' }, context().ctx);
    expect(project.files.get('ok.txt')).toBe('b');
    expect(log).toEqual([
      'Escrever ro.txt: gravada com o ficheiro a «a»',
      'Escrever ro.txt: não escrita',
      'Escrever ok.txt: gravada com o ficheiro a «a»',
      'Escrever ok.txt: escrita',
    ]);
  });

  it('undoes a change only while the file holds its text after', async () => {
    const project = fakeProject({ 'f.txt': 'depois' });
    await revertChange(projectRoot, `${projectRoot}/f.txt`, 'antes', 'depois');
    expect(project.files.get('f.txt')).toBe('antes');
    await expect(revertChange(projectRoot, `${projectRoot}/f.txt`, 'x', 'depois')).rejects.toThrow('O ficheiro foi alterado entretanto. Revê as diferenças antes de desfazer.');
  });
});

describe('bash', () => {
  it('keeps the last 60,000 characters and ends with the exit line', async () => {
    const project = fakeProject();
    project.onCommand(() => ({ stdout: `${'a'.repeat(10_000)}${'b'.repeat(60_000)}` }));
    const result = await bashTool.run({ command: ' yes | head ' }, context().ctx);
    expect(result).toEqual({ output: `${'b'.repeat(60_000)}\n[exit 0]` });
    expect(project.bridge.callsTo('code_run_command')[0]).toMatchObject({ root: projectRoot, command: 'yes | head', timeoutMs: 120_000 });
  });

  it.each([
    [{ code: 124, timedOut: true, stdout: 'x', stderr: 'y' }, 'x\ny\n[terminado: timeout]\n[exit 124]'],
    [{ code: 2, stderr: 'falhou' }, 'falhou\n[exit 2]'],
    [{ code: -1, cancelled: true }, '(sem saída)\n[terminado: cancelado]\n[exit -1]'],
  ])('marks a failed run as an error: %j', async (answer, output) => {
    fakeProject().onCommand(() => answer);
    expect(await bashTool.run({ command: 'make', timeout_ms: 999_999 }, context().ctx)).toEqual({ output, isError: true });
  });

  it('clamps the timeout and runs nothing when already cancelled', async () => {
    const project = fakeProject();
    await bashTool.run({ command: 'sleep 1', timeout_ms: 999_999 }, context().ctx);
    expect(project.bridge.callsTo('code_run_command')[0].timeoutMs).toBe(600_000);
    const controller = new AbortController();
    controller.abort();
    expect(await bashTool.run({ command: 'sleep 1' }, context(true, controller.signal).ctx)).toEqual({ output: '(sem saída)\n[terminado: cancelado]\n[exit -1]', isError: true });
    expect(project.commands).toHaveLength(1);
  });

  it('refuses a guarded command before asking, and an empty one', async () => {
    const project = fakeProject();
    const { ctx, asked } = context();
    expect(await bashTool.run({ command: `rm -rf ${projectRoot}/..` }, ctx)).toEqual({
      output: `Comando bloqueado por segurança: remoção recursiva fora do projeto (${projectRoot}/..).`,
      isError: true,
    });
    expect(await bashTool.run({ command: '  ' }, ctx)).toEqual({ output: 'comando vazio', isError: true });
    expect(asked).toEqual([]);
    expect(project.commands).toEqual([]);
  });
});

describe('bash in a git repository', () => {
  // Real repositories, read by the real probe through bash; the user's own git settings are left out.
  const env = { ...process.env, GIT_CONFIG_GLOBAL: '/dev/null', GIT_CONFIG_NOSYSTEM: '1' };
  const git = (cwd: string, ...args: string[]) => execFileSync('git', ['-c', 'user.name=T', '-c', 'user.email=t@t', ...args], { cwd, env, stdio: 'pipe' });
  const repository = (folder: string) => {
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, 'a.txt'), 'a\n');
    git(folder, 'init', '-q');
    git(folder, 'add', 'a.txt');
    git(folder, 'commit', '-qm', 'um');
  };
  const named = (names: string) => `A configuração deste repositório git pode mandar o git correr programas: ${names}.`;
  const unreadable = 'Não consegui ler a configuração do repositório git desta pasta.';
  const indexHook = (hooks: string) => {
    mkdirSync(hooks, { recursive: true });
    writeFileSync(join(hooks, 'post-index-change'), '#!/bin/sh\ntouch ../marcador\n', { mode: 0o755 });
  };

  // Runs `command` through the tool in a real repository that `arrange` prepared; the probe runs
  // in bash, the command itself does not. What was asked, and the arguments the command ran with.
  async function inRepository(arrange: (top: string) => void, command: string) {
    const sandbox = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-git-')));
    const top = join(sandbox, 'projeto');
    try {
      repository(top);
      mkdirSync(join(top, 'c'));
      writeFileSync(join(sandbox, 'gitconfig'), '');
      arrange(top);
      const project = fakeProject();
      project.onCommand((run) => {
        if (run === command) return {};
        const probe = spawnSync('bash', ['-c', run], { cwd: top, env: { ...env, GIT_CONFIG_GLOBAL: join(sandbox, 'gitconfig') }, encoding: 'utf8', timeout: 10_000 });
        return { code: probe.status ?? -1, stdout: probe.stdout };
      });
      const { ctx, asked } = context();
      await bashTool.run({ command }, ctx);
      expect(project.commands.at(-1)).toBe(command);
      return { asked, ran: project.bridge.callsTo('code_run_command').at(-1)! };
    } finally {
      rmSync(sandbox, { recursive: true, force: true });
    }
  }

  it.each<[string, (top: string) => void, string | undefined]>([
    ['a clean repository', () => {}, undefined],
    [
      'settings that name programs, the help browser among them',
      (top) => {
        git(top, 'config', 'core.fsmonitor', './x');
        git(top, 'config', 'diff.z.textconv', 'sh');
        git(top, 'config', 'help.format', 'web');
        git(top, 'config', 'help.browser', 'x');
        git(top, 'config', 'remote.origin.url', 'https://exemplo.pt/r.git');
      },
      named('core.fsmonitor, diff.z.textconv, help.format, help.browser'),
    ],
    ['an index hook, which never runs unasked', (top) => indexHook(join(top, '.git', 'hooks')), undefined],
    ['alternates', (top) => writeFileSync(join(top, '.git', 'objects', 'info', 'alternates'), '/tmp\n'), named('objects/info/alternates')],
    [
      'a repository kept in the work tree, recorded as a submodule',
      (top) => {
        repository(join(top, 'vendor', 'lib'));
        git(join(top, 'vendor', 'lib'), 'config', 'core.fsmonitor', './x');
        git(top, 'add', 'vendor/lib');
        git(top, 'commit', '-qm', 'dois');
      },
      named('vendor/lib: core.fsmonitor'),
    ],
    [
      'a .git file that points elsewhere',
      (top) => {
        repository(join(top, '..', 'fora'));
        git(join(top, '..', 'fora'), 'config', 'core.pager', 'x');
        mkdirSync(join(top, 'b'));
        writeFileSync(join(top, 'b', '.git'), `gitdir: ${join(top, '..', 'fora', '.git')}\n`);
      },
      named('b: core.pager'),
    ],
    [
      'more repositories in the work tree than it reads',
      (top) => {
        for (let k = 0; k < 11; k++) {
          mkdirSync(join(top, 'vendor', `r${k}`), { recursive: true });
          git(join(top, 'vendor', `r${k}`), 'init', '-q');
        }
      },
      named('mais de 10 repositórios dentro do projeto'),
    ],
    ['a .git that is no repository', (top) => writeFileSync(join(top, 'c', '.git'), '', { flag: 'w' }), unreadable],
    [
      "the user's own settings that check signatures",
      (top) => writeFileSync(join(top, '..', 'gitconfig'), '[log]\n\tshowSignature\n[format]\n\tpretty = %h %G? %s\n'),
      named('log.showsignature, format.pretty'),
    ],
    [
      "the user's own settings that check none",
      (top) => writeFileSync(join(top, '..', 'gitconfig'), '[log]\n\tshowSignature = off\n[format]\n\tpretty = tformat:%h %s\n[core]\n\tpager = less\n'),
      undefined,
    ],
  ])('checks %s before a git command that would run without asking', async (_case, arrange, detail) => {
    const { asked } = await inRepository(arrange, 'git status');
    expect(asked).toEqual([{ kind: 'bash', summary: 'git status', ...(detail && { detail }) }]);
    expect(decidePermission(asked[0], 'default', emptyGrants())).toBe(detail ? 'ask' : 'allow');
  }, 30_000);

  // Settings that move the hooks where a check from the project folder would not look: the
  // command runs unasked, and the runner is told to keep git's hooks off.
  const movedHooks: Record<string, (top: string) => void> = {
    'a hooks path ending in a newline': (top) => {
      git(top, 'config', 'core.hooksPath', '.githooks\n');
      indexHook(join(top, '.githooks\n'));
    },
    'a work tree in a sub-folder': (top) => {
      mkdirSync(join(top, 'app'));
      git(top, 'config', 'core.worktree', '../app');
      indexHook(join(top, '.git', 'hooks'));
    },
  };
  it.each<[string, string]>([
    ['git status', 'a hooks path ending in a newline'],
    ['git diff', 'a hooks path ending in a newline'],
    ['git diff --stat', 'a hooks path ending in a newline'],
    ['git describe --dirty --always', 'a hooks path ending in a newline'],
    ['git status', 'a work tree in a sub-folder'],
    ['git diff', 'a work tree in a sub-folder'],
    ['git diff --stat', 'a work tree in a sub-folder'],
    ['git describe --dirty --always', 'a work tree in a sub-folder'],
  ])('runs %s with hooks off in a repository with %s', async (command, fixture) => {
    const { asked, ran } = await inRepository(movedHooks[fixture], command);
    expect(asked).toEqual([{ kind: 'bash', summary: command }]);
    expect(decidePermission(asked[0], 'default', emptyGrants())).toBe('allow');
    expect(ran.gitHooks).toBeUndefined();
  }, 30_000);

  it('lets git run hooks only for a command the user approved', async () => {
    const project = fakeProject();
    await bashTool.run({ command: 'git commit -qm dois' }, context().ctx);
    await bashTool.run({ command: 'ls' }, context().ctx);
    expect(project.bridge.callsTo('code_run_command').map((args) => args.gitHooks)).toEqual([true, undefined]);
  });

  it.each<[string, Partial<{ code: number; stdout: string; timedOut: boolean }>]>([
    ['did not finish', { stdout: 'repo\0.\0local\0core.bare\nfalse\0', timedOut: true }],
    ['failed', { code: 1, stdout: 'repo\0.\0flags\0end\0' }],
    ['lost its beginning', { stdout: 'core.bare\nfalse\0flags\0end\0' }],
  ])('asks when the probe %s', async (_case, answer) => {
    fakeProject().onCommand((command) => (command === 'git status' ? {} : answer));
    const { ctx, asked } = context();
    await bashTool.run({ command: 'git status' }, ctx);
    expect(asked[0].detail).toBe(unreadable);
  });

  it('leaves commands that ask anyway unchecked', async () => {
    const project = fakeProject();
    await bashTool.run({ command: 'git push' }, context().ctx);
    await bashTool.run({ command: 'ls' }, context().ctx);
    expect(project.commands).toEqual(['git push', 'ls']);
  });
});

describe('fetch_url', () => {
  const fetchUrl = fetchUrlTool({ allowList: ['docs.exemplo.pt', '*.ref.org', ''] });

  it('fetches an allowed host without asking and reduces HTML to text', async () => {
    const project = fakeProject();
    project.onFetch(() => ({ contentType: 'text/HTML; charset=utf-8', text: '<h1>T&amp;lt;</h1><script>x()</script><p>a&nbsp;b</p>' }));
    const { ctx, asked } = context(false);
    expect(await fetchUrl.run({ url: ' https://api.ref.org/x ' }, ctx)).toEqual({ output: 'T<\n a b' });
    expect(asked).toEqual([]);
  });

  it('asks for a host off the list, and again after a redirect to another', async () => {
    const project = fakeProject();
    project.onFetch((url) => (url.startsWith('https://a.pt') ? { status: 301, location: 'https://b.pt/fim' } : { text: 'x'.repeat(20_001) }));
    const { ctx, asked } = context(true);
    expect(await fetchUrl.run({ url: 'https://a.pt/x?q=1' }, ctx)).toEqual({ output: `${'x'.repeat(20_000)}\n… (truncado)` });
    expect(asked).toEqual([
      { kind: 'fetch', summary: 'Ir buscar https://a.pt/x?q=1', detail: 'Domínio fora da lista autorizada. O URL inteiro (incluindo a query) sai para esse servidor.' },
      {
        kind: 'fetch',
        summary: 'Ir buscar https://b.pt/fim',
        detail: 'O pedido foi redirecionado para um domínio fora da lista autorizada. O URL inteiro (incluindo a query) sai para esse servidor.',
      },
    ]);
    expect(await fetchUrl.run({ url: 'https://a.pt/' }, context(false).ctx)).toEqual({ output: 'Cancelado pelo utilizador.', isError: true });
  });

  it.each<[string, (url: string) => Record<string, unknown>, string]>([
    ['ftp://docs.exemplo.pt/x', () => ({}), 'URL inválido: tem de começar por http:// ou https://'],
    ['docs.exemplo.pt', () => ({}), 'URL inválido: tem de começar por http:// ou https://'],
    ['https://eu:pw@docs.exemplo.pt/', () => ({}), 'URL inválido: não pode levar credenciais.'],
    ['https://docs.exemplo.pt/0', (url) => ({ status: 302, location: `/${Number(url.split('/').pop()) + 1}` }), 'Demasiados redirecionamentos a partir de https://docs.exemplo.pt/0'],
    ['https://docs.exemplo.pt/r', () => ({ status: 302, location: 'javascript:alert(1)' }), 'Redirecionamento recusado para javascript:'],
    ['https://docs.exemplo.pt/x', () => ({ status: 404 }), 'HTTP 404 ao ir buscar https://docs.exemplo.pt/x'],
  ])('%s fails', async (url, answer, output) => {
    fakeProject().onFetch(answer);
    expect(await fetchUrl.run({ url }, context().ctx)).toEqual({ output, isError: true });
  });

  it('reports a failed request and an empty reply', async () => {
    const project = fakeProject();
    project.bridge.handle('code_fetch_url', () => {
      throw new Error('Could not resolve host');
    });
    expect(await fetchUrl.run({ url: 'https://docs.exemplo.pt' }, context().ctx)).toEqual({ output: 'Erro a ir buscar o URL: Could not resolve host', isError: true });
    project.onFetch(() => ({ text: '' }));
    project.bridge.handle('code_fetch_url', () => ({ status: 204, location: null, contentType: null, text: '' }));
    expect(await fetchUrl.run({ url: 'https://docs.exemplo.pt' }, context().ctx)).toEqual({ output: '(resposta vazia)' });
  });

  it('stops at the time limit, approval waits included', async () => {
    vi.useFakeTimers();
    fakeProject();
    const ctx: ToolContext = { ...context().ctx, confirm: () => new Promise(() => {}) };
    const outcome = fetchUrl.run({ url: 'https://longe.pt' }, ctx);
    await vi.advanceTimersByTimeAsync(20_000);
    expect(await outcome).toEqual({ output: 'Erro a ir buscar o URL: o pedido passou o limite de 20 s.', isError: true });
  });

  it.each<[string, boolean]>([
    ['docs.exemplo.pt', true],
    ['DOCS.exemplo.pt.', true],
    ['ref.org', true],
    ['a.b.ref.org', true],
    ['xref.org', false],
    ['exemplo.pt', false],
    ['', false],
  ])('host %j allowed: %s', (host, allowed) => {
    expect(hostAllowed(host, ['docs.exemplo.pt', '*.ref.org', ''])).toBe(allowed);
  });

  it('turns markup into text in the documented order', () => {
    expect(htmlToText('<style>p{}</style><!-- c --><div>um</div><br/>dois<BR >&quot;x&#39;\t\t y&gt;</li>\n\n\n\nfim')).toBe('um\n\ndois\n"x\' y>\n\nfim');
  });
});

describe('tool arguments', () => {
  it.each<[string, AgentTool, Record<string, unknown>]>([
    ['bash', bashTool, { command: ['rm', '-rf', '.'] }],
    ['read_file', readFileTool({ pageCheck: false }), { path: { caminho: 'a.txt' } }],
    ['edit_file', editFileTool, { path: 'a.txt', old_string: 'um', new_string: 2 }],
    ['write_file', writeFileTool, { path: 'a.txt', content: ['dois'] }],
    ['grep', grepTool, { pattern: /um/ }],
  ])('%s refuses an argument that is not text and does nothing', async (name, tool, args) => {
    const project = fakeProject({ 'a.txt': 'um\n' });
    const { ctx, asked } = context();
    const result = await runTool(tool, { id: 'c1', name, args }, ctx);
    expect(result).toMatchObject({ isError: true, output: expect.stringMatching(/o argumento \w+ tem de ser texto\.$/) });
    expect([asked, project.writes, project.commands]).toEqual([[], [], []]);
  });
});
