// git runs programs that a repository's own configuration names (an fsmonitor, a diff driver, a
// text conversion, a clean filter, a pager, a signature checker), and a hook when it rewrites the
// index. A folder the user opened is not a folder the user vouches for, so before a git command
// runs without asking, the repository's settings are read: any setting outside the short list
// known to name no program makes the command ask.
import { runCommand } from './run-command';

const harmlessSettings = [
  /^core\.(repositoryformatversion|filemode|bare|logallrefupdates|ignorecase|precomposeunicode|symlinks|autocrlf|eol|safecrlf|hookspath|sparsecheckout|sparsecheckoutcone|splitindex|untrackedcache|commitgraph|multipackindex|quotepath|abbrev|longpaths|checkstat|trustctime|excludesfile|worktree)$/,
  /^remote\..+\.(url|pushurl|fetch|push|tagopt|prune|mirror|skipdefaultupdate|skipfetchall)$/,
  /^branch\..+\.(remote|pushremote|merge|rebase|description)$/,
  /^submodule\..+\.(url|active|path|branch|ignore|fetchrecursesubmodules|shallow)$/,
  /^(user|pull|push|fetch|init|color|column|advice|help|i18n|rerere|status)\./,
  /^extensions\.(objectformat|worktreeconfig)$/,
  /^include\.path$/,
  /^includeif\..+\.path$/,
  /^diff\.(renames|algorithm|mnemonicprefix|noprefix|context|indentheuristic|colormoved|submodule|statgraphwidth|ignoresubmodules|wserrorhighlight|relative|interhunkcontext|suppressblankempty)$/,
  /^log\.(date|decorate|follow|abbrevcommit|mailmap|showroot|excludedecoration|graphcolors)$/,
];
// The repository's own settings (with those of the files they include), not the user's or the system's.
const repositoryScopes = new Set(['local', 'worktree']);
const hookMarker = '\n--vebo-hooks--\n';

// Lists the settings with their scope; then whether the hook that an index write runs exists,
// and whether submodules keep repositories of their own (whose settings git status also obeys).
const probe = [
  'git config --list --show-scope -z',
  `printf '${hookMarker.replace(/\n/g, '\\n')}'`,
  '{ hooks=$(git rev-parse --git-path hooks 2>/dev/null) && [ -e "$hooks/post-index-change" ] && echo hooks/post-index-change; true; }',
  '{ modules=$(git rev-parse --git-path modules 2>/dev/null) && [ -d "$modules" ] && echo submodules; true; }',
].join(' && ');

// The names that make a git command ask, from the probe's output; null when it did not finish.
export function programSettings(output: string): string[] | null {
  const split = output.lastIndexOf(hookMarker);
  if (split < 0) return null;
  const fields = output.slice(0, split).split('\0');
  const named: string[] = [];
  for (let k = 0; k + 1 < fields.length; k += 2) {
    const key = fields[k + 1].split('\n')[0];
    if (repositoryScopes.has(fields[k]) && !harmlessSettings.some((pattern) => pattern.test(key))) named.push(key);
  }
  for (const line of output.slice(split + hookMarker.length).split('\n')) if (line === 'hooks/post-index-change' || line === 'submodules') named.push(line);
  return [...new Set(named)];
}

// Why a git command in `root` must ask, or null when its repository names no program.
export async function gitRepositoryWarning(root: string, signal: AbortSignal): Promise<string | null> {
  let named: string[] | null = null;
  try {
    const run = await runCommand(root, probe, signal, 10_000);
    if (!run.timedOut && !run.cancelled) named = programSettings(run.stdout);
  } catch {
    named = null;
  }
  if (named === null) return 'Não consegui ler a configuração do repositório git desta pasta.';
  if (named.length === 0) return null;
  return `A configuração deste repositório git pode mandar o git correr programas: ${named.slice(0, 5).join(', ')}.`;
}
