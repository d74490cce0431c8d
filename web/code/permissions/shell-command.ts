// Reading a shell command to decide whether it may run without asking: its segments as bash reads
// them, the keys that an "always" answer grants, and whether it only reads.
import { readAlike, readPlainCommands } from '../shell/plain-command';
import { commitFormatsStartNothing } from './git-format';

export interface ShellSegment {
  // The words bash passes to the program, quotes and escapes removed.
  words: string[];
  afterPipe: boolean;
}

export interface CommandKey {
  keys: string[];
  key: string;
  label: string;
  exact: boolean;
}

export interface CommandGrants {
  commands: ReadonlySet<string>;
}

const readOnlyCommands = new Set(['ls', 'cat', 'head', 'tail', 'wc', 'pwd', 'echo', 'grep', 'rg', 'tree', 'file', 'stat', 'du', 'sort', 'uniq', 'cut', 'tr', 'diff', 'cmp', 'nl', 'which', 'basename', 'dirname', 'true']);
const readOnlyGit = new Set(['status', 'diff', 'log', 'show', 'ls-files', 'blame', 'rev-parse', 'grep', 'describe', 'shortlog']);
// The subcommands that print commits through git's formats.
const formattingGit = new Set(['log', 'show', 'shortlog']);
const findActions = new Set(['-exec', '-execdir', '-ok', '-okdir', '-delete', '-fprint', '-fprint0', '-fprintf', '-fls']);
const subcommandTools = new Set(['npm', 'pnpm', 'yarn', 'bun', 'npx', 'node', 'deno', 'cargo', 'go', 'make', 'pytest', 'python', 'python3', 'tsc', 'eslint', 'prettier', 'vitest', 'jest', 'gradle', './gradlew', 'mvn', 'dotnet', 'swift', 'uv', 'ls', 'cat', 'pwd', 'echo']);
const gitKeySubcommands = new Set(['status', 'diff', 'log', 'show', 'branch', 'remote', 'rev-parse', 'ls-files', 'blame']);
const pipeFilters = new Set(['head', 'tail', 'grep', 'wc', 'sort', 'cut', 'tr', 'jq', 'cat']);

// Long options that write data or metadata, start a program, or open a pager or a browser. git and
// the GNU tools take any unambiguous beginning of a long option ("--out" for "--output"), so a
// beginning counts as the option.
const writingLongOptions: Record<string, string[]> = {
  // --help opens the manual the way the repository's help.format says, a browser included.
  git: ['output', 'ext-diff', 'open-files-in-pager', 'show-signature', 'help', 'help-all'],
  // --files0-from reads a list of files to open, names the line does not show (and may lead outside).
  sort: ['output', 'compress-program', 'temporary-directory', 'files0-from'],
  wc: ['files0-from'],
  du: ['files0-from'],
  rg: ['pre', 'pre-glob', 'hostname-bin', 'search-zip'],
  // diff --paginate pipes its output through pr.
  diff: ['paginate'],
};
// Short options that write or start a program, alone or in a cluster ("-do").
const writingShortOptions: Record<string, (letters: string) => boolean> = {
  // git grep -O opens the matches in a program of the caller's choosing; -h alone asks for help.
  git: (letters) => letters.includes('O') || letters === 'h',
  sort: (letters) => /[oT]/.test(letters),
  // tree -o writes its listing to a file; -R with -H writes an index page into every folder.
  tree: (letters) => /[oRH]/.test(letters),
  // rg -z starts a decompressing program for each compressed file.
  rg: (letters) => letters.includes('z'),
  diff: (letters) => letters.includes('l'),
};

// Programs whose manual lists many options with effects: only the options known to just change
// what is printed pass; short options that take a value end their cluster.
interface OptionAllowList {
  long: string[];
  // Known long options with an effect, so that a beginning shared with one of them asks; without
  // the list, the program is taken to match long options whole.
  risky?: string[];
  // Without these, short options are judged by the list above alone.
  short?: { flags: string; withValue: string };
}
const allowedOptions: Record<string, OptionAllowList> = {
  // file -p puts the times back (changing the inode's), -C writes a compiled magic file, -z and
  // -Z start decompressors, -S lifts the sandbox, -m follows a magic file of the project's, -f
  // opens the files a list names.
  file: {
    long: ['apple', 'brief', 'checking-printout', 'exclude', 'exclude-quiet', 'extension', 'separator', 'no-dereference', 'mime', 'mime-type', 'mime-encoding', 'keep-going', 'list', 'dereference', 'no-pad', 'no-buffer', 'parameter', 'raw', 'special-files', 'version', 'print0', 'help'],
    risky: ['compile', 'preserve-date', 'uncompress', 'uncompress-noreport', 'no-sandbox', 'magic-file', 'files-from'],
    short: { flags: 'bcdEhikLlNnrsv0', withValue: 'eFP' },
  },
  // tree's long options that only change the listing.
  tree: {
    long: ['dirsfirst', 'filesfirst', 'noreport', 'charset', 'du', 'si', 'prune', 'gitignore', 'ignore-case', 'matchdirs', 'filelimit', 'sort', 'timefmt', 'inodes', 'device', 'nolinks', 'metafirst', 'help', 'version'],
  },
};

function longOptionAllowed(name: string, allowed: OptionAllowList): boolean {
  if (allowed.long.includes(name)) return true;
  if (!allowed.risky || allowed.risky.some((option) => option.startsWith(name))) return false;
  return allowed.long.some((option) => option.startsWith(name));
}

function shortClusterAllowed(letters: string, { flags, withValue }: { flags: string; withValue: string }): boolean {
  for (const letter of letters) {
    if (withValue.includes(letter)) return true;
    if (!flags.includes(letter)) return false;
  }
  return true;
}

export const exactLabel = 'este comando exato';

// The text an exact grant is kept under. Runs of spaces and tabs are one blank to bash only where
// nothing quotes them, no here-document or parameter expansion holds them and every character is
// read alike by bash and the grammar; elsewhere the text stays as written. A newline always stays:
// it ends a command.
export function normaliseCommand(command: string): string {
  const text = command.trim();
  return !readAlike(text) || /['"\\]|<<|\$\{/.test(text) ? text : text.replace(/[ \t]+/g, ' ');
}

// The command's segments as bash reads them, or null when it is not a plain list of simple
// commands (expansions, substitutions, redirections into files, background jobs, comments…).
export function splitShellCommand(command: string): ShellSegment[] | null {
  return readPlainCommands(command);
}

function longOptionName(word: string): string | null {
  return word.startsWith('--') && word.length > 2 ? word.slice(2).split('=')[0] : null;
}

function shortOptionLetters(word: string): string | null {
  return /^-[^-]/.test(word) ? word.slice(1) : null;
}

function namesWritingOption(name: string, args: string[]): boolean {
  const longs = writingLongOptions[name] ?? [];
  const shorts = writingShortOptions[name];
  const allowed = allowedOptions[name];
  return args.some((arg) => {
    const long = longOptionName(arg);
    if (long !== null) return longs.some((option) => option.startsWith(long)) || (allowed !== undefined && !longOptionAllowed(long, allowed));
    const letters = shortOptionLetters(arg);
    if (letters === null) return false;
    if (shorts?.(letters)) return true;
    return allowed?.short !== undefined && !shortClusterAllowed(letters, allowed.short);
  });
}

const uniqOptionsWithValue = ['skip-fields', 'skip-chars', 'check-chars'];

// uniq [OPTION]... [INPUT [OUTPUT]]: a second operand is a file it writes, and a glob may become two.
function uniqWritesOutput(args: string[]): boolean {
  let operands = 0;
  let optionsEnded = false;
  for (let i = 0; i < args.length; i++) {
    const arg = args[i];
    if (optionsEnded || arg === '-' || !arg.startsWith('-')) operands += /[*?[]/.test(arg) ? 2 : 1;
    else if (arg === '--') optionsEnded = true;
    else if (arg === '-f' || arg === '-s' || arg === '-w') i++;
    else {
      const long = longOptionName(arg);
      if (long !== null && !arg.includes('=') && uniqOptionsWithValue.some((option) => option.startsWith(long))) i++;
    }
  }
  return operands > 1;
}

// Whether a path written in an argument leaves the project: absolute, from the home folder, or
// through "..". Looks at the whole argument, at the value of "--option=value" and at the value
// glued to a short option ("-f/etc/x").
function reachesOutside(argument: string): boolean {
  const candidates = [argument];
  if (argument.startsWith('-')) {
    const equals = argument.indexOf('=');
    if (equals >= 0) candidates.push(argument.slice(equals + 1));
    if (!argument.startsWith('--')) candidates.push(argument.slice(2));
  }
  return candidates.some((path) => {
    if (path.startsWith('/') && path !== '/dev/null') return true;
    return path.startsWith('~') || path.split('/').includes('..');
  });
}

// Whether one simple command only reads inside the project. `afterFolderChange`: an earlier
// command of the line changed folder, so git might read a repository nobody has looked at.
function segmentReadOnly(words: string[], afterFolderChange = false): boolean {
  const [name, ...args] = words;
  if (args.some(reachesOutside)) return false;
  // "cd" alone or "cd -" goes to a folder outside the project.
  if (name === 'cd') return args.length === 1 && !args[0].startsWith('-');
  if (namesWritingOption(name, args)) return false;
  switch (name) {
    case 'git':
      return !afterFolderChange && readOnlyGit.has(args[0]) && (!formattingGit.has(args[0]) || commitFormatsStartNothing(args.slice(1)));
    case 'find':
      return !args.some((arg) => findActions.has(arg));
    case 'uniq':
      return !uniqWritesOutput(args);
    default:
      return readOnlyCommands.has(name);
  }
}

function isSkippable(segment: ShellSegment): boolean {
  const name = segment.words[0];
  if (name === 'cd') return segmentReadOnly(segment.words);
  // A filter after a pipe needs no grant of its own, as long as it only reads.
  return segment.afterPipe && pipeFilters.has(name) && (name === 'jq' ? !segment.words.some(reachesOutside) : segmentReadOnly(segment.words));
}

// A word may be part of a prefix key only when the key can be split back into the same words.
const keyWord = (word: string | undefined): word is string => word !== undefined && word !== '' && !/\s/.test(word);

function segmentKey([w1, w2]: string[]): string | null {
  if (!keyWord(w1)) return null;
  if (w1 === 'git') return keyWord(w2) && gitKeySubcommands.has(w2) ? `git ${w2}` : null;
  if (!subcommandTools.has(w1)) return null;
  if (w2 === undefined || w2.startsWith('-')) return w1;
  return keyWord(w2) ? `${w1} ${w2}` : null;
}

export function commandKey(command: string): CommandKey {
  const normalised = normaliseCommand(command);
  const exactDefault: CommandKey = { keys: [`=${normalised}`], key: `=${normalised}`, label: exactLabel, exact: true };
  const segments = splitShellCommand(command.trim());
  if (!segments) return exactDefault;
  const keyed = segments.filter((segment) => !isSkippable(segment)).map((segment) => segmentKey(segment.words));
  if (keyed.length === 0 || keyed.some((key) => key === null)) return exactDefault;
  const keys = [...new Set(keyed as string[])];
  return { keys, key: keys[0], label: keys.join('` e `'), exact: false };
}

// Whether an "always" answer given earlier covers the command: the very same text, or every
// segment that needs a grant beginning with the words of a prefix key.
export function commandGranted(command: string, grants: CommandGrants): boolean {
  const normalised = normaliseCommand(command);
  if (grants.commands.has(`=${normalised}`)) return true;
  const segments = splitShellCommand(command.trim());
  if (!segments) return false;
  const prefixes = [...grants.commands].filter((key) => !key.startsWith('=')).map((key) => key.split(' '));
  const checked = segments.filter((segment) => !isSkippable(segment));
  return checked.length > 0 && checked.every((segment) => prefixes.some((prefix) => prefix.every((word, k) => segment.words[k] === word)));
}

// Whether the command only reads inside the project, and so may run without asking.
export function isReadOnlyCommand(command: string): boolean {
  const segments = splitShellCommand(command);
  if (!segments) return false;
  let folderChanged = false;
  return segments.every((segment) => {
    const passes = segmentReadOnly(segment.words, folderChanged);
    if (segment.words[0] === 'cd') folderChanged = true;
    return passes;
  });
}

// Whether any command of the line runs git (the caller checks the repository before it runs).
export function callsGit(command: string): boolean {
  return splitShellCommand(command)?.some((segment) => segment.words[0] === 'git') ?? false;
}
