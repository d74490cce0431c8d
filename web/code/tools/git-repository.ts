// git runs programs that a repository's own configuration names (an fsmonitor, a diff driver, a
// text conversion, a clean filter, a pager, a signature checker, a help browser). A folder the
// user opened is not a folder the user vouches for, so before a git command runs without asking,
// the settings of every repository git may enter are read: the top one and each repository kept
// inside its work tree (git status and git diff step into submodules, which obey their own
// settings). Any setting outside the short list known to name no program makes the command ask.
// Hooks are not looked for: a command that runs unasked runs with git's hooks off, whatever the
// repository says (see run-command).
import { commitFormatsStartNothing } from '../permissions/git-format';
import { runCommand } from './run-command';

// Exact keys (as git lists them: section and name in lower case), never whole families: a new
// key in a family may name a program.
const harmlessKeys = new Set([
  ...['repositoryformatversion', 'filemode', 'bare', 'logallrefupdates', 'ignorecase', 'precomposeunicode', 'symlinks', 'autocrlf', 'eol', 'safecrlf', 'hookspath', 'sparsecheckout', 'sparsecheckoutcone', 'splitindex', 'untrackedcache', 'commitgraph', 'multipackindex', 'quotepath', 'abbrev', 'longpaths', 'checkstat', 'trustctime', 'excludesfile', 'worktree'].map((name) => `core.${name}`),
  ...['name', 'email', 'useconfigonly', 'signingkey'].map((name) => `user.${name}`),
  ...['pull.ff', 'pull.rebase', 'push.default', 'push.autosetupremote', 'push.followtags', 'fetch.prune', 'fetch.prunetags', 'init.defaultbranch'],
  ...['ui', 'advice', 'branch', 'diff', 'grep', 'interactive', 'pager', 'push', 'remote', 'showbranch', 'status', 'transport'].map((name) => `color.${name}`),
  ...['ui', 'branch', 'clean', 'status', 'tag'].map((name) => `column.${name}`),
  ...[
    'ambiguousfetchrefspec', 'fetchshowforcedupdates', 'pushupdaterejected', 'pushnonffcurrent', 'pushnonffmatching', 'pushalreadyexists', 'pushfetchfirst', 'pushneedsforce', 'pushunqualifiedrefname', 'pushrefneedsupdate', 'skippedcherrypicks',
    'statusaheadbehind', 'statushints', 'statusuoption', 'commitbeforemerge', 'resetnorefresh', 'resolveconflict', 'sequencerinuse', 'implicitidentity', 'detachedhead', 'suggestdetachinghead', 'checkoutambiguousremotebranchname',
    'amworkdir', 'rmhints', 'addembeddedrepo', 'ignoredhook', 'waitingforeditor', 'nestedtag', 'submodulesnotupdated', 'addignoredfile', 'addemptypathspec', 'updatesparsepath',
  ].map((name) => `advice.${name}`),
  ...['i18n.commitencoding', 'i18n.logoutputencoding', 'rerere.enabled', 'rerere.autoupdate'],
  ...['relativepaths', 'short', 'branch', 'aheadbehind', 'displaycommentprefix', 'renamelimit', 'renames', 'showstash', 'showuntrackedfiles'].map((name) => `status.${name}`),
  ...['extensions.objectformat', 'extensions.worktreeconfig', 'include.path'],
  ...['renames', 'algorithm', 'mnemonicprefix', 'noprefix', 'context', 'indentheuristic', 'colormoved', 'submodule', 'statgraphwidth', 'ignoresubmodules', 'wserrorhighlight', 'relative', 'interhunkcontext', 'suppressblankempty'].map((name) => `diff.${name}`),
  ...['date', 'decorate', 'follow', 'abbrevcommit', 'mailmap', 'showroot', 'excludedecoration', 'graphcolors'].map((name) => `log.${name}`),
]);
// Keys with a name of the user's choosing in the middle ("remote.origin.url").
const harmlessNamedKeys = [
  /^remote\..+\.(url|pushurl|fetch|push|tagopt|prune|mirror|skipdefaultupdate|skipfetchall)$/,
  /^branch\..+\.(remote|pushremote|merge|rebase|description)$/,
  /^submodule\..+\.(url|active|path|branch|ignore|fetchrecursesubmodules|shallow)$/,
  /^includeif\..+\.path$/,
];
const harmlessKey = (key: string) => harmlessKeys.has(key) || harmlessNamedKeys.some((pattern) => pattern.test(key));

// The repository's own settings (with those of the files they include), not the user's or the system's.
const repositoryScopes = new Set(['local', 'worktree']);

// Settings of any scope, the user's own included, that make a plain "git log" or "git show" check
// the signatures of commits the repository chose: log.showSignature with any value git may read as
// true (a key without a value is true), and a default format with a placeholder that checks them.
const gitFalse = new Set(['false', 'no', 'off', '0', '']);
function checksSignatures(key: string, value: string | undefined): boolean {
  if (key === 'log.showsignature') return value === undefined || !gitFalse.has(value.toLowerCase());
  return key === 'format.pretty' && !commitFormatsStartNothing([`--format=${value ?? ''}`]);
}
// Past this many repositories inside the work tree, the command asks rather than read them all.
const nestedLimit = 10;
const outputLimit = 200_000;

// Every field ends in a NUL, which no setting, path or marker can hold, so that no value can pose
// as a marker. For each repository: "repo", its folder, its settings with their scopes, "flags",
// then what else makes git start a program or read another repository: submodules kept under
// .git/modules, alternates. The work tree is searched for nested .git folders and files, each
// read from its own folder, where git's discovery may not climb above it. The output is cut short rather than let the runner drop its beginning, and an
// unfinished probe has no "end".
const probe = `set -o pipefail; {
check() {
  printf 'repo\\0%s\\0' "$1" && git config --list --show-scope -z && printf 'flags\\0' || return 1
  m=$(git rev-parse --git-path modules) && a=$(git rev-parse --git-path objects/info/alternates) || return 1
  if [ -d "$m" ]; then printf 'submodules\\0'; fi
  if [ -e "$a" ]; then printf 'objects/info/alternates\\0'; fi
}
check . && top=$(git rev-parse --show-toplevel) && cd "$top" &&
find . -path ./.git -prune -o -name .git -print0 -prune | {
  n=0
  while IFS= read -r -d '' found; do
    n=$((n + 1))
    if [ "$n" -gt ${nestedLimit} ]; then printf 'repo\\0.\\0flags\\0mais de ${nestedLimit} repositórios dentro do projeto\\0'; cat >/dev/null; break; fi
    folder=\${found%/.git}
    (cd "$folder" && GIT_CEILING_DIRECTORIES=\${PWD%/*} check "$folder") || exit 1
  done
} && printf 'end\\0'
} | head -c ${outputLimit}`;

// "key\nvalue" as git lists a setting; a key listed alone has no value.
function splitSetting(field: string): [string, string | undefined] {
  const end = field.indexOf('\n');
  return end === -1 ? [field, undefined] : [field.slice(0, end), field.slice(end + 1)];
}

// The names that make a git command ask, from the probe's output; null when it did not finish.
export function programSettings(output: string): string[] | null {
  const fields = output.split('\0');
  if (fields.pop() !== '' || fields.pop() !== 'end') return null;
  const named: string[] = [];
  let k = 0;
  while (k < fields.length) {
    if (fields[k] !== 'repo' || k + 1 >= fields.length) return null;
    const folder = fields[k + 1];
    const where = (name: string) => (folder === '.' ? name : `${folder.replace(/^\.\//, '')}: ${name}`);
    k += 2;
    for (; k < fields.length && fields[k] !== 'flags'; k += 2) {
      const [key, value] = splitSetting(fields[k + 1] ?? '');
      if ((repositoryScopes.has(fields[k]) && !harmlessKey(key)) || checksSignatures(key, value)) named.push(where(key));
    }
    if (k >= fields.length) return null;
    for (k++; k < fields.length && fields[k] !== 'repo'; k++) named.push(where(fields[k]));
  }
  return [...new Set(named)];
}

// Why a git command in `root` must ask, or null when no repository it may enter names a program.
export async function gitRepositoryWarning(root: string, signal: AbortSignal): Promise<string | null> {
  let named: string[] | null = null;
  try {
    const run = await runCommand(root, probe, signal, 10_000);
    if (!run.timedOut && !run.cancelled && run.code === 0) named = programSettings(run.stdout);
  } catch {
    named = null;
  }
  if (named === null) return 'Não consegui ler a configuração do repositório git desta pasta.';
  if (named.length === 0) return null;
  return `A configuração deste repositório git pode mandar o git correr programas: ${named.slice(0, 5).join(', ')}.`;
}
