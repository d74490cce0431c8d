import { describe, expect, it } from 'vitest';
import { approvalDetail, pendingApproval } from './approval-detail';
import { alwaysLabel, decidePermission, emptyGrants, rememberGrant, type ApprovalRequest } from './decide';
import { shellGuard } from './shell-guard';
import { commandGranted, commandKey, isReadOnlyCommand, splitShellCommand } from './shell-command';

const bash = (summary: string): ApprovalRequest => ({ kind: 'bash', summary });

describe('splitShellCommand', () => {
  it.each<[string, [string, boolean][] | null]>([
    ['ls  -la   src | head -20', [['ls -la src', false], ['head -20', true]]],
    ['npm test && npm run build || true; make\nmake install', [['npm test', false], ['npm run build', false], ['true', false], ['make', false], ['make install', false]]],
    ["echo 'a;b|c' \"x && y\"", [["echo 'a;b|c' \"x && y\"", false]]],
    ['npm test 2>&1 | tail -5', [['npm test 2>&1', false], ['tail -5', true]]],
    ['grep -r x . 2> /dev/null', [['grep -r x . 2> /dev/null', false]]],
    ['echo a\\;b', [['echo a\\;b', false]]],
    ['ls;', [['ls', false]]],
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
    expect(splitShellCommand(command)).toEqual(expected && expected.map(([text, afterPipe]) => ({ text, afterPipe })));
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
    ['ls /etc', false],
    ['cat ~/.ssh/id_rsa', false],
    ['cat ../segredo', false],
    ['echo $HOME', false],
    ['git log --output=x', false],
    ['git diff --ext-diff', false],
    ['git push', false],
    ['find . -delete', false],
    ['find . -exec rm {} ;', false],
    ['sort -o out.txt in.txt', false],
    ['sort -ro out.txt in.txt', false],
    ['sort --outp=x in.txt', false],
    ['sort --compress-program=sh in.txt', false],
    ['tree -o out.txt', false],
    ['rg --pre ./x foo', false],
    ['uniq in.txt out.txt', false],
    ['uniq -f 1 in.txt', true],
    ['git grep -O foo', false],
    ['git grep -nOvim foo', false],
    ['git grep --open-files-in-pager=vim foo', false],
    ['cd a b', false],
    ['rm x', false],
    ['node script.js', false],
    ['', false],
  ])('%j → %s', (command, expected) => {
    expect(isReadOnlyCommand(command)).toBe(expected);
  });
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

    rememberGrant(bash('rm -rf build'), grants);
    expect(commandGranted('rm  -rf   build', grants)).toBe(true);
    expect(commandGranted('rm -rf build2', grants)).toBe(false);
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
    ['git commit -m "reboot do servidor"', 'destrutivo'],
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
