/// <reference types="node" />
import { execFileSync, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, realpathSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { loadShellGrammar } from '../shell/grammar';
import { approvalDetail, pendingApproval } from './approval-detail';
import { alwaysLabel, decidePermission, emptyGrants, rememberGrant, type ApprovalRequest } from './decide';
import { readPlainCommands } from '../shell/plain-command';
import { formatStartsNothing } from './git-format';
import { shellGuard } from './shell-guard';
import { commandGranted, commandKey, isReadOnlyCommand, splitShellCommand } from './shell-command';

const bash = (summary: string): ApprovalRequest => ({ kind: 'bash', summary });

// Every file under a folder with its contents, mode and times of change; git's index is left out,
// since git may refresh its cached file times there on any read.
function snapshot(folder: string): Record<string, string> {
  const files: Record<string, string> = {};
  for (const entry of readdirSync(folder, { recursive: true, withFileTypes: true })) {
    const path = join(entry.parentPath, entry.name);
    if (!entry.isFile() || path.endsWith('/.git/index')) continue;
    const { mode, mtimeMs, ctimeMs } = statSync(path);
    files[path] = `${mode} ${mtimeMs} ${ctimeMs} ${readFileSync(path, 'latin1')}`;
  }
  return files;
}

beforeAll(loadShellGrammar);

describe('splitShellCommand', () => {
  it.each<[string, [string[], boolean][] | null]>([
    ['ls  -la   src | head -20', [[['ls', '-la', 'src'], false], [['head', '-20'], true]]],
    ['npm test && npm run build || true; make\nmake install', [[['npm', 'test'], false], [['npm', 'run', 'build'], false], [['true'], false], [['make'], false], [['make', 'install'], false]]],
    ["echo 'a;b|c' \"x && y\"", [[['echo', 'a;b|c', 'x && y'], false]]],
    ['npm test 2>&1 | tail -5', [[['npm', 'test'], false], [['tail', '-5'], true]]],
    ['grep -r x . 2> /dev/null', [[['grep', '-r', 'x', '.'], false]]],
    ['echo a\\;b "c\\"d" \'e\\f\'', [[['echo', 'a;b', 'c"d', 'e\\f'], false]]],
    ['ls;', [[['ls'], false]]],
    ['echo x > a.txt', null],
    ['echo x >/dev/nullx', null],
    ['cat < a', null],
    ['echo $(whoami)', null],
    ['echo "$(whoami)"', null],
    ['echo `id`', null],
    ['(cd x)', null],
    ['sleep 1 &', null],
    ['ls ;; ls', null],
    ['| ls', null],
    ["echo 'aberto", null],
    ['   ', null],
  ])('%j', (command, expected) => {
    expect(splitShellCommand(command)).toEqual(expected && expected.map(([words, afterPipe]) => ({ words, afterPipe })));
  });
});

describe('isReadOnlyCommand', () => {
  it.each<[string, boolean]>([
    ['ls -la src | head -20', true],
    ['git log --oneline', true],
    ['git status && git diff HEAD~1', true],
    ['cd web && ls', true],
    ['find . -name "*.ts"', true],
    ['grep -rn "x" src 2>/dev/null', true],
    ['ls src/*.ts', true],
    ['uniq -f 1 a.txt', true],
    ['ls /etc', false],
    ['cat ~/.ssh/id_rsa', false],
    ['cat ../segredo', false],
    ['grep -f/etc/shadow x', false],
    ['echo $HOME', false],
    ['cd && cat .ssh/id_rsa', false],
    ['cd web && git status', false],
    ['git push', false],
    ['sort -ro out.txt in.txt', false],
    ['sort --compress-program=sh in.txt', false],
    ['sort -T . in.txt', false],
    ['tree --output x', false],
    ['uniq in.txt out.txt', false],
    ['uniq src/*.txt', false],
    ['git grep -nOvim foo', false],
    ['rm x', false],
    ['node script.js', false],
    // Too long to read on the page's thread: asks.
    [`cat ${'a.txt '.repeat(200)}`, false],
    ['', false],
  ])('%j → %s', (command, expected) => {
    expect(isReadOnlyCommand(command)).toBe(expected);
  });
});

// Each row writes a file, removes one or starts a program under bash; the guard must ask.
const escapes: [string, string[]][] = [
  ['quotes inside a word', ["'tr'uncate -s0 a.txt", '"tr""uncate" -s0 README.md', "c'a't a.txt > b.txt"]],
  [
    'quoted, escaped or continued options',
    ["sort -'o' pwned a.txt", 'sort --out\\put=pwned a.txt', "find . -name a.txt -'delete'", 'find . -maxdepth 0 -exe\\c touch pwned \\;', "git log -1 --'output'=pwned", 'rg --pr\\e=touch alpha', 'tree -\\\no pwned'],
  ],
  ['brace expansion', ['sort {-o,pwned} a.txt', 'find . -name a.txt {-delete,}', 'git grep {-Otouch,alpha}']],
  ['a backslash-quote inside double quotes', ['echo "\\"" ; touch pwned ; echo \\"']],
  ['a quote inside a comment', ["ls #'\ntouch pwned\n#'"]],
  ['">&" followed by a name', ['ls >&1.txt', 'ls 2>&1.txt']],
  ['paths written with escapes', ['uniq - .\\./pwned', 'uniq - \\/tmp/pwned']],
  [
    'options whose meaning is a write or a program',
    ['uniq - pwned', 'uniq a.txt -- pwned', 'tree -do pwned', 'tree -R -H . -L 1', 'file -C -m /dev/null', 'file --comp -m x', 'git grep --open-files=touch alpha', 'git grep --open alpha', 'git grep --op alpha', 'git diff --ext', 'sort --ou=pwned a.txt', 'rg --hostname-bin=touch alpha'],
  ],
  [
    'options that change times, start a program, follow a file of the project or open the manual',
    ['file -p a.txt', 'file -bp a.txt', 'file --pres a.txt', 'file --preserve-date a.txt', 'file -z a.txt', 'file --unc a.txt', 'file -S a.txt', 'file --frobnicate a.txt', 'file -bm x a.txt', 'file --magic=x a.txt', 'file -f list', 'sort --files0=list', 'wc --files0-from=list', 'du --files0-from=list', 'rg -nz alpha', 'rg --search-z alpha', 'diff -ul a.txt README.md', 'diff --pag a.txt README.md', 'git log --show-sig', 'git log --help', 'git status --he', 'git log -h'],
  ],
  ['expansions', ['cat $(echo a.txt)', 'cat "${X:-a.txt}"', 'ls ~', 'ls *', 'cat <(touch pwned)', 'echo $((1))', "echo $'\\x41'", 'ls @(a|b)']],
  ['other shapes', ['X=1 ls', 'ls &', '! ls', '{ ls; }', 'ls |& cat', 'cat <<< a', 'cat <<E\nx\nE']],
];

const everyday = ['ls -la', 'cat a.txt', 'grep -rn foo src', 'rg foo', 'git status', 'git log --oneline -5', 'git diff HEAD~1', "find src -name '*.ts'", 'wc -l a.txt | sort -n', 'head -20 a.txt'];

describe('commands that run without asking', () => {
  it.each(escapes.flatMap(([family, rows]) => rows.map((row) => [family, row])))('asks for %s: %j', (_family, command) => {
    expect(decidePermission(bash(command), 'default', emptyGrants())).toBe('ask');
  });

  it.each(everyday)('allows %j', (command) => {
    expect(decidePermission(bash(command), 'default', emptyGrants())).toBe('allow');
  });

  it('admits nothing that changes a file when bash runs it', () => {
    const admitted = [...everyday, ...escapes.flatMap(([, rows]) => rows), 'ls src/*.ts | sort', 'uniq -f 1 a.txt', 'sort -n a.txt', 'tree -d', 'file a.txt', 'file -bL --mime-type -e ascii a.txt', 'file --mime a.txt', 'diff -u a.txt README.md', 'git grep -nh alpha'];
    const sandbox = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-shell-')));
    const project = join(sandbox, 'projeto');
    const git = (...args: string[]) => execFileSync('git', ['-c', 'user.name=T', '-c', 'user.email=t@t', ...args], { cwd: project });
    try {
      mkdirSync(join(project, 'src'), { recursive: true });
      writeFileSync(join(project, 'a.txt'), 'b\na\nb\n');
      writeFileSync(join(project, 'README.md'), 'olá\n');
      writeFileSync(join(project, 'alpha'), 'alpha\n');
      writeFileSync(join(project, 'src', 'x.ts'), 'const foo = 1;\n');
      git('init', '-q');
      git('add', '.');
      git('commit', '-qm', 'um');
      writeFileSync(join(project, 'a.txt'), 'a\n');
      git('commit', '-qam', 'dois');
      const before = snapshot(sandbox);
      let ran = 0;
      for (const command of admitted.filter((row) => decidePermission(bash(row), 'default', emptyGrants()) === 'allow')) {
        spawnSync('bash', ['-c', command], { cwd: project, timeout: 10_000 });
        expect(snapshot(sandbox), command).toEqual(before);
        ran++;
      }
      expect(ran).toBe(admitted.length - escapes.flatMap(([, rows]) => rows).length);
    } finally {
      rmSync(sandbox, { recursive: true, force: true });
    }
  }, 30_000);
});

// Each character class next to words, quotes and every redirection the guard admits. Where the
// grammar reads a line as plain, bash must pass the very same words (a function and bash's
// not-found handler record every command it would run) and no file may change; lines holding a
// character outside the proven set are not read at all.
describe('lines as bash reads them, character by character', () => {
  const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, k) => String.fromCharCode(from + k));
  const unproven: [string, string[]][] = [
    ['control characters', [...range(0x00, 0x08), ...range(0x0b, 0x1f), '\x7f']],
    ['the C1 range', range(0x80, 0x9f)],
    ['Unicode spaces', ['\u00a0', '\u1680', '\u2000', '\u2007', '\u200a', '\u200b', '\u2028', '\u2029', '\u202f', '\u205f', '\u3000', '\ufeff', '\ud800']],
  ];
  const proven: [string, string[]][] = [
    ['blanks and newline', [' ', '\t', '\n']],
    ['ASCII punctuation', [...'!"#$%&\'()*+,-./:;<=>?@[\\]^_`{|}~']],
    ['letters beyond ASCII', ['á', 'ç', 'ã', 'ñ', 'ß', 'ж', '中', 'ا', 'e\u0301']],
  ];
  const redirections = ['>&2', '2>&1', '1>&2', '>&1', '>/dev/null', '2>/dev/null', '>>/dev/null', '>|/dev/null', '&>/dev/null', '&>>/dev/null', '>& /dev/null'];
  const lines = (c: string) => [`echo a${c}b`, `echo ${c}`, `echo '${c}' "${c}"`, ...redirections.flatMap((r) => [`echo hi ${r}${c}x`, `echo hi${c}${r} x`])];
  const record = 'r() { printf \'%s\\0\' "$#" "$@" >&3; }; echo() { r echo "$@"; }; command_not_found_handle() { r "$@"; }; ';

  // The commands bash ran for each line, each command as its words, from the records on descriptor
  // 3: "L" starts a line, then each command gives its count of words and the words.
  function ranCommands(output: string): string[][][] {
    const fields = output.split('\0');
    const perLine: string[][][] = [];
    for (let k = 0; k + 1 < fields.length; ) {
      if (fields[k] === 'L') {
        perLine.push([]);
        k++;
        continue;
      }
      const count = Number(fields[k]);
      perLine.at(-1)!.push(fields.slice(k + 1, k + 1 + count));
      k += count + 1;
    }
    return perLine;
  }
  // Pipelines run side by side, so commands are compared in any order; a command named by a path
  // is run as that file, which no handler records.
  const comparable = (commands: string[][]) =>
    commands
      .filter((words) => !words[0].includes('/'))
      .map((words) => JSON.stringify(words))
      .sort();

  it.each(unproven)('asks for any line holding %s', (_class, characters) => {
    for (const c of characters) for (const line of lines(c)) expect(readPlainCommands(line), JSON.stringify(line)).toBeNull();
    expect(decidePermission(bash('echo hi >&2\rpwned'), 'default', emptyGrants())).toBe('ask');
  });

  it.each(proven)('reads lines holding %s as bash does, and admits none that changes a file', (_class, characters) => {
    const sandbox = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-chars-')));
    try {
      const before = snapshot(sandbox);
      const plain = characters.flatMap(lines).flatMap((line) => {
        const commands = readPlainCommands(line);
        return commands ? [{ line, words: commands.map((command) => command.words) }] : [];
      });
      expect(plain.length).toBeGreaterThan(characters.length);
      // One bash reads each line afresh with eval, far cheaper than a process each; the lines only
      // name "echo" and commands that do not exist, so none can change the shell that reads them.
      writeFileSync(join(sandbox, '..', `${sandbox.split('/').pop()}.lines`), plain.map(({ line }) => `${line}\0`).join(''));
      const driver = `${record} while IFS= read -r -d '' line; do printf 'L\\0' >&3; eval "$line" </dev/null; done < "$1"`;
      const run = spawnSync('bash', ['-c', driver, 'driver', `${sandbox}.lines`], { cwd: sandbox, encoding: 'utf8', timeout: 60_000, stdio: ['ignore', 'pipe', 'pipe', 'pipe'] });
      const ran = ranCommands(String(run.output[3]));
      expect(ran).toHaveLength(plain.length);
      plain.forEach(({ line, words }, k) => expect(comparable(ran[k]), JSON.stringify(line)).toEqual(comparable(words)));
      expect(snapshot(sandbox), 'a line read as plain changed a file').toEqual(before);
    } finally {
      rmSync(sandbox, { recursive: true, force: true });
      rmSync(`${sandbox}.lines`, { force: true });
    }
  }, 30_000);

  it('admits letters beyond ASCII', () => {
    expect(decidePermission(bash('grep -rn "olá" src'), 'default', emptyGrants())).toBe('allow');
  });
});

// A history signed by someone (as a hosting site signs the merges it makes) under settings that
// name no program: git checks a signature with the gpg, gpgsm or ssh-keygen it finds on the PATH,
// here programs that only leave a mark. The user's settings carry formats of their own choosing.
describe('git formats that check signatures', () => {
  const starts = ['%h %G? %s', '%G?', '%GG', '%GS', '%GK', '%GF', '%GP', '%GT', '%Gx', '%G', '%+G?', '%-GS', '% GK', '%<(10)%G?', '%<(x)%G?', '%w(5%G?)', '%+%G?'];
  const inert = ['%h %s', '%H%n%x09%an <%ae> %ad %ar%n%B', '%C(auto)%d%Creset %s %Cred%cr%Creset', '%<(20,trunc)%s%>|(40)%an%><(8)%cs%w(72,2,4)%b', '%%G? %s', '%(trailers:key=Signed-off-by,only) %+s%-b% N', '%gd %gs %m %S %D %T %P %e %f'];
  const gitLog = (format: string) => `git log -1 --format='${format}'`;
  const asking = [
    ...starts.map(gitLog),
    ...["--pretty='%G?'", "--pretty='format:%G?'", '--format=tformat:%GS', '--pretty=sig', '--format=sig', '--pretty=f', '--pretty=o', '--format=%(describe)'].map((option) => `git log -1 ${option}`),
    'git show -s --format=%GK HEAD',
    'git show -s --pretty=sig v1',
    "git shortlog -1 --group='format:%G?' HEAD",
    'git shortlog -1 --group format:%GS HEAD',
    'git shortlog -1 --format=%GK HEAD',
    'git log -1 --show-signature',
    'git show --show-signature v1',
    'git verify-commit HEAD',
    'git verify-tag v1',
    'git tag -v v1',
    'git merge --verify-signatures HEAD',
    'git cat-file -p HEAD',
    'git for-each-ref --format=%(signature)',
    'git branch --format=%(contents:signature)',
    // git reads this one as a colour, but no reading of parentheses holding a "%" is trusted.
    "git log -1 --format='%C(%G?)'",
  ];
  const admitted = [
    ...inert.map(gitLog),
    ...['oneline', 'short', 'medium', 'full', 'fuller', 'reference', 'email', 'mboxrd', 'raw'].map((name) => `git log -1 --pretty=${name}`),
    'git log -1 --pretty',
    'git log -1 --format=',
    'git log -1 --format=format:sig',
    'git show -s --format="%an %s" v1',
    'git show v1',
    'git shortlog -1 --group=format:sig HEAD',
    'git shortlog -sn HEAD',
    "git diff HEAD~1 HEAD --format='%G?'",
    "git grep -n '%G?' HEAD",
  ];

  it.each(asking)('asks for %j', (command) => {
    expect(decidePermission(bash(command), 'default', emptyGrants())).toBe('ask');
  });

  it.each(admitted)('admits %j', (command) => {
    expect(decidePermission(bash(command), 'default', emptyGrants())).toBe('allow');
  });

  it('admits no format with which git starts a program, in a signed history', () => {
    const sandbox = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-git-sig-')));
    const project = join(sandbox, 'projeto');
    const stubs = join(sandbox, 'bin');
    const ran = join(sandbox, 'ran');
    const git = (...args: string[]) => execFileSync('git', ['-c', 'user.name=T', '-c', 'user.email=t@t', ...args], { cwd: project, encoding: 'utf8' }).trim();
    try {
      mkdirSync(project);
      mkdirSync(stubs);
      for (const program of ['gpg', 'gpgsm', 'ssh-keygen']) writeFileSync(join(stubs, program), `#!/bin/sh\necho ${program} >> '${ran}'\ncat >/dev/null\nexit 1\n`, { mode: 0o755 });
      writeFileSync(join(sandbox, 'gitconfig'), '[pretty]\n\tsig = %G?\n\to = %GS\n\tf = %h %GK\n');
      writeFileSync(join(project, 'a.txt'), 'a\n');
      git('init', '-q');
      git('add', '.');
      git('commit', '-qm', 'um');
      // A commit and a tag carrying signatures, written without any key.
      const signature = '-----BEGIN PGP SIGNATURE-----\n\niQEzBAABCAAdFiEE\n-----END PGP SIGNATURE-----\n';
      const commit = `tree ${git('rev-parse', 'HEAD^{tree}')}\nparent ${git('rev-parse', 'HEAD')}\nauthor T <t@t> 1700000000 +0000\ncommitter T <t@t> 1700000000 +0000\ngpgsig ${signature.trimEnd().replace(/\n/g, '\n ')}\n\ndois\n`;
      writeFileSync(join(sandbox, 'commit'), commit);
      git('update-ref', 'HEAD', git('hash-object', '-t', 'commit', '-w', join(sandbox, 'commit')));
      git('tag', '-a', '-m', `versão\n${signature}`, 'v1');
      const env = { ...process.env, PATH: `${stubs}:${process.env.PATH}`, GIT_CONFIG_GLOBAL: join(sandbox, 'gitconfig'), HOME: sandbox };
      const startsProgram = (command: string) => {
        rmSync(ran, { force: true });
        spawnSync('bash', ['-c', command], { cwd: project, env, timeout: 10_000 });
        return existsSync(ran);
      };
      for (const command of admitted) expect(startsProgram(command), command).toBe(false);
      // The fixture is live: every %G form and every alias that holds one starts the checker.
      for (const command of asking.slice(0, starts.length + 7)) expect(startsProgram(command), command).toBe(true);
      expect(startsProgram('git log -1 --show-signature')).toBe(true);

      // Formats made of git's own punctuation and letters: wherever the reading admits one, git
      // starts nothing with it.
      let seed = 46;
      const random = () => ((seed = (seed * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
      const pieces = ['%', '%', 'G', '?', 'S', 'a', 'd', 'h', 's', 'n', 'x4', '1', '(', ')', '<', '>', '|', ',', '+', '-', ' ', 'C', 'w', 'trunc', 'trailers', ':', 'red'];
      const formats = Array.from({ length: 4000 }, () => Array.from({ length: 2 + Math.floor(random() * 8) }, () => pieces[Math.floor(random() * pieces.length)]).join(''));
      const passing = formats.filter((format) => format.includes('%') && formatStartsNothing(format));
      expect(passing.length).toBeGreaterThan(300);
      expect(startsProgram(`git log -1 --format='${passing.join('%n')}'`)).toBe(false);
    } finally {
      rmSync(sandbox, { recursive: true, force: true });
    }
  }, 60_000);
});

describe('grants of commands', () => {
  it.each<[string, string[], string, boolean]>([
    ['npm test && npm run build', ['npm test', 'npm run'], 'npm test` e `npm run', false],
    ['git status', ['git status'], 'git status', false],
    ['cargo --version', ['cargo'], 'cargo', false],
    ['rm -rf build', ['=rm -rf build'], 'este comando exato', true],
    ['echo x > a.txt', ['=echo x > a.txt'], 'este comando exato', true],
    ['git push origin main', ['=git push origin main'], 'este comando exato', true],
    ['cd web && ls  | head', ['ls'], 'ls', false],
    ['npm test && git push', ['=npm test && git push'], 'este comando exato', true],
  ])('%j', (command, keys, label, exact) => {
    expect(commandKey(command)).toEqual({ keys, key: keys[0], label, exact });
  });

  it('lets an "always" answer allow later commands of the same keys', () => {
    const grants = emptyGrants();
    expect(decidePermission(bash('npm test && npm run build'), 'default', grants)).toBe('ask');
    rememberGrant(bash('npm test && npm run build'), grants);
    expect([...grants.commands]).toEqual(['npm test', 'npm run']);
    expect(commandGranted('npm test -- --watch', grants)).toBe(true);
    expect(commandGranted('cd web && npm run lint | tail -5', grants)).toBe(true);
    expect(commandGranted('npm install', grants)).toBe(false);
    expect(commandGranted('npm testing', grants)).toBe(false);
    expect(commandGranted('cd web', grants)).toBe(false);

    // A prefix covers the words bash passes, never a line that bash reads otherwise.
    expect(commandGranted("'npm' \"test\" --watch", grants)).toBe(true);
    expect(commandGranted('npm test $(touch x)', grants)).toBe(false);
    expect(commandGranted('npm test > out.txt', grants)).toBe(false);
    expect(commandGranted('npm test | sort -o out.txt', grants)).toBe(false);
    expect(commandGranted('npm test #\ntouch x', grants)).toBe(false);
    expect(commandGranted('npm test{,;touch,x}', grants)).toBe(false);
    expect(commandGranted('npm test\ntouch x', grants)).toBe(false);
    expect(commandGranted('npm test >&2\rx', grants)).toBe(false);

    rememberGrant(bash('rm -rf build'), grants);
    expect(commandGranted('rm  -rf   build', grants)).toBe(true);
    expect(commandGranted('rm -rf build2', grants)).toBe(false);
    expect(commandGranted('rm -rf\nbuild', grants)).toBe(false);
    // Blanks inside quotes are part of the word: another folder.
    rememberGrant(bash("rm -rf 'a  b'"), grants);
    expect(commandGranted("rm -rf 'a  b'", grants)).toBe(true);
    expect(commandGranted("rm -rf 'a b'", grants)).toBe(false);
  });

  it.each<[ApprovalRequest, string]>([
    [{ kind: 'edit', summary: 'Editar a' }, 'Sim, e aceitar todas as edições nesta sessão'],
    [bash('rm -rf build'), 'Sim, e não perguntar outra vez por este comando nesta sessão'],
    [bash('npm test && npm run build'), 'Sim, e não perguntar outra vez para `npm test` e `npm run` nesta sessão'],
    [{ kind: 'fetch', summary: 'Ir buscar https://Docs.Exemplo.pt/a?b' }, 'Sim, e não perguntar outra vez para docs.exemplo.pt'],
    [{ kind: 'fetch', summary: 'Ir buscar' }, 'Sim, e não perguntar outra vez para este domínio'],
  ])('alwaysLabel %#', (request, label) => {
    expect(alwaysLabel(request)).toBe(label);
  });
});

describe('decidePermission', () => {
  it('follows the mode for edits only, and the grants for commands and hosts', () => {
    const grants = emptyGrants();
    const edit: ApprovalRequest = { kind: 'edit', summary: 'Editar a.ts' };
    const fetch: ApprovalRequest = { kind: 'fetch', summary: 'Ir buscar https://exemplo.pt/x' };
    expect(decidePermission(edit, 'acceptEdits', grants)).toBe('allow');
    expect(decidePermission(bash('npm test'), 'acceptEdits', grants)).toBe('ask');
    expect(decidePermission(bash('ls -la src | head -20'), 'default', grants)).toBe('allow');
    expect(decidePermission(edit, 'default', grants)).toBe('ask');
    expect(decidePermission(fetch, 'default', grants)).toBe('ask');
    expect(decidePermission({ kind: 'outro', summary: '' }, 'acceptEdits', grants)).toBe('ask');
    rememberGrant(edit, grants);
    rememberGrant(fetch, grants);
    expect(decidePermission({ kind: 'write', summary: 'Criar b' }, 'default', grants)).toBe('allow');
    expect(decidePermission({ kind: 'fetch', summary: 'Ir buscar http://exemplo.pt/y' }, 'default', grants)).toBe('allow');
  });
});

describe('shellGuard', () => {
  const root = '/home/ana/projeto';
  it.each<[string, string | null]>([
    ['sudo rm -rf /', 'remoção recursiva fora do projeto (/)'],
    ['rm -r ~/Documentos', 'remoção recursiva fora do projeto (~/Documentos)'],
    ['cd .. && rm -rf outro', 'remoção recursiva fora do projeto (outro)'],
    ['cd $DESTINO; rm -rf x', 'remoção recursiva fora do projeto (x)'],
    ['\\rm -rf /tmp/x', 'remoção recursiva fora do projeto (/tmp/x)'],
    ['env -i FOO=1 rm --recursive -f "$HOME"', 'remoção recursiva fora do projeto ($HOME)'],
    ['rm -Recurse ../x', 'remoção recursiva fora do projeto (../x)'],
    ['Remove-Item -Recurse -Force C:\\Windows', 'remoção recursiva fora do projeto (C:\\Windows)'],
    ['mkfs.ext4 /dev/sdb1', 'destrutivo'],
    ['dd if=/dev/zero of=x', 'destrutivo'],
    [':(){ :|:& };:', 'destrutivo'],
    ['sudo reboot', 'destrutivo'],
    ["'re'boot", 'destrutivo'],
    ['systemctl poweroff', 'destrutivo'],
    ['echo $(halt)', 'destrutivo'],
    ['bash -c "shutdown -h now"', 'destrutivo'],
    ['ls > /dev/nvme0n1', 'destrutivo'],
    ['f() { f | f & }; f', 'destrutivo'],
    ['git commit -m "reboot do servidor"', null],
    // Too long to read, so skimmed as text, where the word alone refuses it.
    [`${'echo x; '.repeat(150)}echo reboot`, 'destrutivo'],
    ['grep -rn "shutdown" src', null],
    ['grep -rn "reboot\\|halt" .', null],
    ['r\\m -r /tmp/x', 'remoção recursiva fora do projeto (/tmp/x)'],
    ['chmod -R 777 /', 'destrutivo'],
    ['echo x > /dev/sda', 'destrutivo'],
    ['format c:', 'destrutivo'],
    ['rm -rf node_modules dist', null],
    ['rm -rf .', null],
    ['rm -rf $PWD/build', null],
    ['rm /tmp/x', null],
    ['rm -- -rf', null],
    ['cd src && rm -rf ../dist', null],
    ['echo "rm -rf /"', null],
  ])('%j', (command, reason) => {
    expect(shellGuard(command, root)).toBe(reason);
  });

  it('compares Windows roots without regard to case and keeps the drive', () => {
    expect(shellGuard('rd /s /q C:\\Projeto\\build', 'c:\\projeto')).toBeNull();
    expect(shellGuard('rd /s /q ..\\..\\..', 'c:\\projeto')).toBe('remoção recursiva fora do projeto (..\\..\\..)');
  });
});

describe('approvalDetail', () => {
  it('gives a whole diff that fits, with its counts', () => {
    const detail = approvalDetail({ kind: 'edit', summary: 'Editar a', patch: { caminho: 'a', antes: 'x\n', depois: 'y\n' } });
    expect(detail).toEqual({ text: '--- a/a\n+++ b/a\n@@ -1,1 +1,1 @@\n-x\n+y', complete: true, added: 1, removed: 1 });
  });

  it('cuts a long diff and counts the lines left out', () => {
    const depois = Array.from({ length: 300 }, (_, k) => `linha número ${k} com algum texto`).join('\n');
    const request: ApprovalRequest = { kind: 'write', summary: 'Criar n', patch: { caminho: 'n', antes: '', depois } };
    const detail = approvalDetail(request);
    expect(detail.complete).toBe(false);
    expect(detail.text!.length).toBeLessThanOrEqual(3800);
    const lines = detail.text!.split('\n');
    expect(lines.at(-1)).toBe(`… ${303 - (lines.length - 1)} linhas do diff não cabem aqui (ficheiro novo, +300 \u22120).`);
    expect(pendingApproval(request, 'ap_1')).toEqual({ id: 'ap_1', kind: 'write', summary: 'Criar n', detail: detail.text, requiresLocalReview: true });
  });

  it('cuts a long plain detail and leaves none when there is nothing to show', () => {
    expect(approvalDetail({ kind: 'fetch', summary: 's', detail: 'a'.repeat(3801) })).toEqual({ text: `${'a'.repeat(3760)}\n… (cortado)`, complete: false });
    expect(approvalDetail(bash('ls'))).toEqual({ complete: true });
  });
});
