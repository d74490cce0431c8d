// Reading a shell command well enough to decide whether it may run without asking: its segments,
// the keys that an "always" answer grants, and whether it only reads.

export interface ShellSegment {
  text: string;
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
const findActions = new Set(['-exec', '-execdir', '-ok', '-okdir', '-delete', '-fprint', '-fprint0', '-fprintf', '-fls']);
const subcommandTools = new Set(['npm', 'pnpm', 'yarn', 'bun', 'npx', 'node', 'deno', 'cargo', 'go', 'make', 'pytest', 'python', 'python3', 'tsc', 'eslint', 'prettier', 'vitest', 'jest', 'gradle', './gradlew', 'mvn', 'dotnet', 'swift', 'uv', 'ls', 'cat', 'pwd', 'echo']);
const gitKeySubcommands = new Set(['status', 'diff', 'log', 'show', 'branch', 'remote', 'rev-parse', 'ls-files', 'blame']);
const pipeFilters = new Set(['head', 'tail', 'grep', 'wc', 'sort', 'cut', 'tr', 'jq', 'cat']);

export const exactLabel = 'este comando exato';

export function normaliseCommand(command: string): string {
  return command.trim().replace(/\s+/g, ' ');
}

const isWordChar = (c: string | undefined) => c !== undefined && /[A-Za-z0-9]/.test(c);

// The length of an allowed redirection at `i` (a ">" there), or 0: ">&1", ">&2", or "/dev/null"
// after optional blanks, ending where a file name would.
function allowedRedirection(command: string, i: number): number {
  if ((command.startsWith('>&1', i) || command.startsWith('>&2', i)) && !isWordChar(command[i + 3])) return 3;
  const target = /^>[ \t]*\/dev\/null/.exec(command.slice(i, i + 64));
  if (!target) return 0;
  const after = command[i + target[0].length];
  // "/dev/nullx" is a file of its own.
  return after === undefined || /[\s;&|]/.test(after) ? target[0].length : 0;
}

// The command's segments, or null when it is too complex to read (substitutions, other
// redirections, background jobs, subshells, unbalanced quotes).
export function splitShellCommand(command: string): ShellSegment[] | null {
  const segments: ShellSegment[] = [];
  let current = '';
  let quote = '';
  let afterPipe = false;
  const end = (nextAfterPipe: boolean): boolean => {
    const text = normaliseCommand(current);
    if (text === '') return false;
    segments.push({ text, afterPipe });
    current = '';
    afterPipe = nextAfterPipe;
    return true;
  };
  for (let i = 0; i < command.length; i++) {
    const c = command[i];
    if (quote) {
      if (c === quote) quote = '';
      else if (quote === '"' && (c === '`' || (c === '$' && command[i + 1] === '('))) return null;
      current += c;
      continue;
    }
    if (c === "'" || c === '"') {
      quote = c;
      current += c;
    } else if (c === '\\') {
      current += command.slice(i, i + 2);
      i++;
    } else if (c === '>') {
      const length = allowedRedirection(command, i);
      if (length === 0) return null;
      current += command.slice(i, i + length);
      i += length - 1;
    } else if (c === '`' || c === '(' || c === ')' || c === '<' || (c === '$' && command[i + 1] === '(')) {
      return null;
    } else if ((c === '&' && command[i + 1] === '&') || (c === '|' && command[i + 1] === '|')) {
      if (!end(false)) return null;
      i++;
    } else if (c === '&') {
      return null;
    } else if (c === '|') {
      if (!end(true)) return null;
    } else if (c === ';' || c === '\n') {
      if (!end(false)) return null;
    } else {
      current += c;
    }
  }
  if (quote) return null;
  if (!end(false) && segments.length === 0) return null;
  return segments;
}

function isSkippable(segment: ShellSegment): boolean {
  if (segment.text === 'cd' || segment.text.startsWith('cd ')) return true;
  return segment.afterPipe && pipeFilters.has(segment.text.split(' ')[0]);
}

function segmentKey(text: string): { key: string; exact: boolean } {
  const [w1, w2] = text.split(' ');
  if (w1 === 'git') return gitKeySubcommands.has(w2) ? { key: `git ${w2}`, exact: false } : { key: `=${text}`, exact: true };
  if (subcommandTools.has(w1)) return { key: w2 !== undefined && !w2.startsWith('-') ? `${w1} ${w2}` : w1, exact: false };
  return { key: `=${text}`, exact: true };
}

export function commandKey(command: string): CommandKey {
  const normalised = normaliseCommand(command);
  const exactDefault: CommandKey = { keys: [`=${normalised}`], key: `=${normalised}`, label: exactLabel, exact: true };
  const segments = splitShellCommand(normalised);
  if (!segments) return exactDefault;
  const keyed = segments.filter((segment) => !isSkippable(segment)).map((segment) => segmentKey(segment.text));
  if (keyed.length === 0 || keyed.some((k) => k.exact)) {
    if (segments.length === 1 && keyed.length === 1) return { keys: [keyed[0].key], key: keyed[0].key, label: exactLabel, exact: true };
    return exactDefault;
  }
  const keys = [...new Set(keyed.map((k) => k.key))];
  return { keys, key: keys[0], label: keys.join('` e `'), exact: false };
}

export function commandGranted(command: string, grants: CommandGrants): boolean {
  const normalised = normaliseCommand(command);
  if (grants.commands.has(`=${normalised}`)) return true;
  const segments = splitShellCommand(normalised);
  if (!segments) return false;
  const prefixes = [...grants.commands].filter((key) => !key.startsWith('='));
  const checked = segments.filter((segment) => !isSkippable(segment));
  return checked.length > 0 && checked.every((segment) => prefixes.some((key) => segment.text === key || segment.text.startsWith(`${key} `)));
}

// Words as the shell would roughly see them, one pair of surrounding quotes removed.
function wordsOf(text: string): string[] {
  return (text.match(/'[^']*'|"[^"]*"|\S+/g) ?? []).map((word) =>
    word.length >= 2 && (word[0] === "'" || word[0] === '"') && word.at(-1) === word[0] ? word.slice(1, -1) : word,
  );
}

function reachesOutside(argument: string): boolean {
  const path = argument.replace(/^\d?>/, '');
  if (path.startsWith('/') && path !== '/dev/null') return true;
  return path.startsWith('~') || path.split('/').includes('..');
}

// Options that write or run programs although the command mostly reads.
function writesOrRuns(command: string, args: string[]): boolean {
  switch (command) {
    case 'git':
      if (args.some((a) => a.startsWith('--output') || a.startsWith('--ext-diff'))) return true;
      // git grep -O opens every matching file in a program of the caller's choosing.
      return args[0] === 'grep' && args.some((a) => a.startsWith('--open-files-in-pager') || /^-[^-]*O/.test(a));
    case 'find':
      return args.some((a) => findActions.has(a));
    case 'sort':
      return args.some((a) => {
        if (a.startsWith('--')) {
          const name = a.slice(2).split('=')[0];
          // Long options may be shortened to any unambiguous beginning.
          return name !== '' && ('output'.startsWith(name) || (name.length >= 2 && 'compress-program'.startsWith(name)));
        }
        // -o, or a cluster of short options that holds o (-ro).
        return /^-[a-zA-Z]*o/.test(a);
      });
    case 'tree':
      return args.includes('-o');
    case 'rg':
      return args.some((a) => a.startsWith('--pre'));
    case 'uniq':
      return uniqOperands(args) > 1;
    default:
      return false;
  }
}

// uniq [OPTION]... [INPUT [OUTPUT]]: a second operand is a file it writes.
function uniqOperands(args: string[]): number {
  let operands = 0;
  for (let i = 0; i < args.length; i++) {
    const a = args[i];
    if (a === '-f' || a === '-s' || a === '-w') i++;
    else if (!a.startsWith('-') && !/^\d?>/.test(a)) operands++;
  }
  return operands;
}

export function isReadOnlyCommand(command: string): boolean {
  const trimmed = command.trim();
  if (trimmed === '' || trimmed.includes('$')) return false;
  const segments = splitShellCommand(trimmed);
  if (!segments || segments.length === 0) return false;
  return segments.every((segment) => {
    const [name, ...args] = wordsOf(segment.text);
    if (args.some(reachesOutside)) return false;
    if (name === 'cd') return args.length <= 1;
    if (writesOrRuns(name, args)) return false;
    if (name === 'git') return readOnlyGit.has(args[0]);
    if (name === 'find') return true;
    return readOnlyCommands.has(name);
  });
}
