// Commands that the coding agent may not run at all, whoever approves: ones that destroy the
// machine, and recursive removals that reach outside the project.
import { scanCommandWords, type CommandScan } from '../shell/command-words';

// Read on the text only when bash would not accept the line (or its grammar is not loaded): then
// a destructive word anywhere refuses it, quoted or not.
const destructiveText = [
  /\bmkfs(?:\.\w+)?\b/,
  /\bdd\s+if=/,
  /:\(\)\s*\{[\s\S]*\};\s*:/,
  /\b(?:shutdown|reboot|halt|poweroff)\b/,
  /\bchmod\s+-R\s+777\s+\//,
  />\s*\/dev\/(?:sd|nvme|disk)/,
  /\b(?:Format-Volume|Clear-Disk|Stop-Computer|Restart-Computer)\b/i,
  /(?:^|[;&|(])\s*format(?:\.com)?\s+[a-z]:/im,
];

const powerCommands = new Set(['shutdown', 'reboot', 'halt', 'poweroff']);
const diskCommands = new Set(['format-volume', 'clear-disk', 'stop-computer', 'restart-computer']);
const diskDevice = /^\/dev\/(?:sd|nvme|disk)/;
const shells = new Set(['sh', 'bash', 'dash', 'zsh', 'ksh']);
const skippedPrefixes = new Set(['sudo', 'doas', 'command', 'builtin', 'exec', 'nohup', 'time', 'env', 'xargs', 'nice', 'ionice', 'caffeinate', '{', '}', '!', 'then', 'else', 'do']);
const directoryChangers = new Set(['cd', 'pushd', 'chdir', 'set-location', 'sl']);
const otherRemovals = new Set(['remove-item', 'ri', 'del', 'erase', 'rd', 'rmdir']);

// The simple commands of a command line, each a list of words, quotes removed.
export function splitCommandWords(text: string): string[][] {
  const commands: string[][] = [];
  let words: string[] = [];
  let word = '';
  let inWord = false;
  let quote = '';
  const endWord = () => {
    if (inWord) words.push(word);
    word = '';
    inWord = false;
  };
  const endCommand = () => {
    endWord();
    if (words.length > 0) commands.push(words);
    words = [];
  };
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quote === "'") {
      if (c === "'") quote = '';
      else word += c;
      continue;
    }
    if (quote === '"') {
      if (c === '"') quote = '';
      else if (c === '\\' && '$`"\\'.includes(text[i + 1] ?? '') && i + 1 < text.length) word += text[++i];
      else word += c;
      continue;
    }
    if (c === "'" || c === '"') {
      quote = c;
      inWord = true;
    } else if (';&|\n\r()`'.includes(c) || (c === '$' && text[i + 1] === '(')) {
      endCommand();
      if (c === '$') i++;
    } else if (/\s/.test(c)) {
      endWord();
    } else if (c === '\\' && !inWord && words.length === 0 && /^[A-Za-z]+(?:\s|$)/.test(text.slice(i + 1, i + 66))) {
      // An escaped command name (\rm) runs the same command.
      inWord = true;
    } else {
      word += c;
      inWord = true;
    }
  }
  endCommand();
  return commands;
}

const homeReference = [
  /^~[^/\\]*(?:[/\\]|$)/,
  /^\$(?:HOME|USERPROFILE)(?:[/\\]|$)/,
  /^\$\{(?:HOME|USERPROFILE)\}(?:[/\\]|$)/,
  /^\$env:(?:USERPROFILE|HOME|HOMEPATH|HOMEDRIVE)(?:[/\\]|$)/i,
  /^\$\{env:(?:USERPROFILE|HOME|HOMEPATH|HOMEDRIVE)\}(?:[/\\]|$)/i,
  /^%(?:USERPROFILE|HOMEPATH|HOMEDRIVE)%(?:[/\\]|$)/i,
];
const currentFolderReference = /^(?:\$PWD|\$\{PWD\})(?=$|[/\\])/;
const drivePath = /^[A-Za-z]:/;

// A resolved path as a chain of parts from the top of the file system, shared between paths, so
// that following a long run of cd commands costs each command only its own parts.
interface PathNode {
  parent: PathNode | null;
  depth: number;
  // Whether the parts so far agree with the root's parts.
  underRoot: boolean;
}

// Resolves paths of a command line lexically against the project root, following cd.
export class ProjectPathResolver {
  readonly raiz: string[];
  readonly windows: boolean;
  private readonly top: PathNode = { parent: null, depth: 0, underRoot: true };
  aqui: PathNode | null;

  constructor(root: string) {
    this.windows = drivePath.test(root) || /^(?:\\\\|\/\/)/.test(root);
    this.raiz = [];
    for (const part of root.replace(drivePath, (drive) => `${drive.toLowerCase()}/`).split(/[/\\]/)) {
      if (part === '' || part === '.') continue;
      if (part === '..') this.raiz.pop();
      else this.raiz.push(part);
    }
    this.aqui = this.walk(this.raiz.join('/'), this.top, 0);
  }

  private child(node: PathNode, part: string): PathNode {
    const depth = node.depth + 1;
    const expected = this.raiz[depth - 1];
    const same = expected === undefined || (this.windows ? expected.toLowerCase() === part.toLowerCase() : expected === part);
    return { parent: node, depth, underRoot: node.underRoot && same };
  }

  // Follows the parts of `path` from `from`; ".." never climbs above `floor` parts.
  private walk(path: string, from: PathNode, floor: number): PathNode | null {
    let node = from;
    for (const part of path.split(/[/\\]/)) {
      if (part === '' || part === '.') continue;
      if (part === '..') {
        if (node.depth <= floor) return null;
        node = node.parent!;
      } else {
        node = this.child(node, part);
      }
    }
    return node;
  }

  resolver(path: string): PathNode | null {
    if (homeReference.some((pattern) => pattern.test(path))) return null;
    const pwd = currentFolderReference.exec(path);
    if (pwd) return this.aqui && this.walk(path.slice(pwd[0].length), this.aqui, this.driveFloor(this.aqui));
    if (drivePath.test(path)) return this.walk(path.slice(2), this.child(this.top, path.slice(0, 2).toLowerCase()), 1);
    if (path.startsWith('/') || path.startsWith('\\')) return this.walk(path, this.top, 0);
    return this.aqui && this.walk(path, this.aqui, this.driveFloor(this.aqui));
  }

  // On Windows roots the drive is the top: ".." never climbs above it.
  private driveFloor(node: PathNode): number {
    return this.windows && node.depth > 0 && drivePath.test(this.raiz[0] ?? '') ? 1 : 0;
  }

  dentro(node: PathNode | null): boolean {
    return node !== null && node.depth >= this.raiz.length && node.underRoot;
  }
}

function baseName(word: string): string {
  return (word.split(/[/\\]/).pop() ?? '').toLowerCase().replace(/\.exe$/, '');
}

function dropPrefixes(words: string[]): string[] {
  let k = 0;
  while (k < words.length) {
    if (skippedPrefixes.has(baseName(words[k]))) {
      k++;
      while (k < words.length && words[k].startsWith('-')) k++;
    } else if (/^[A-Za-z_][A-Za-z0-9_]*=/.test(words[k])) {
      k++;
    } else {
      break;
    }
  }
  return words.slice(k);
}

const recurseOption = /^-r(?:e(?:c(?:u(?:r(?:s(?:e)?)?)?)?)?)?$/i;

// The targets of a recursive removal; none when the command removes nothing recursively.
function recursiveTargets(words: string[]): string[] {
  const name = baseName(words[0]);
  const targets: string[] = [];
  let recursive = false;
  if (name === 'rm') {
    let optionsEnded = false;
    for (const word of words.slice(1)) {
      if (optionsEnded || !word.startsWith('-') || word === '-') {
        targets.push(word);
      } else if (word === '--') {
        optionsEnded = true;
      } else if (word.startsWith('--')) {
        if (word === '--recursive') recursive = true;
      } else if (/^-[dfiIPrRvWx]+$/.test(word)) {
        if (/[rR]/.test(word)) recursive = true;
      } else if (recurseOption.test(word)) {
        recursive = true;
      }
    }
  } else if (otherRemovals.has(name)) {
    for (const word of words.slice(1)) {
      if (recurseOption.test(word) || /^\/s$/i.test(word)) recursive = true;
      else if (!word.startsWith('-') && !/^\/[A-Za-z]$/.test(word)) targets.push(word);
    }
  }
  return recursive ? targets : [];
}

// Whether one simple command (its prefixes dropped) destroys the machine.
function destroys(words: string[]): boolean {
  const name = baseName(words[0]);
  const args = words.slice(1);
  if (/^mkfs(?:\.\w+)?$/.test(name) || powerCommands.has(name) || diskCommands.has(name)) return true;
  if (name === 'systemctl' && args.some((arg) => powerCommands.has(arg))) return true;
  if (name === 'dd' && args.some((arg) => arg.startsWith('if='))) return true;
  if (name === 'chmod' && args.some((arg) => arg === '--recursive' || /^-[a-zA-Z]*R/.test(arg)) && args.includes('777') && args.some((arg) => arg.startsWith('/'))) return true;
  return (name === 'format' || name === 'format.com') && /^[a-z]:/i.test(args[0] ?? '');
}

// The text that a command hands to another shell to read ("bash -c TEXT", "eval TEXT"), if any.
function innerScript(words: string[]): string | null {
  const name = baseName(words[0]);
  if (name === 'eval') return words.slice(1).join(' ');
  if (!shells.has(name)) return null;
  const flag = words.findIndex((word, k) => k > 0 && /^-[a-z]*c[a-z]*$/.test(word));
  return flag > 0 && flag + 1 < words.length ? words[flag + 1] : null;
}

// Reads the words of the line, and of any script it hands to another shell, for a destructive command.
function scanDestroys(scan: CommandScan, depth: number): boolean {
  if (scan.selfCallingFunctions.length > 0 || scan.redirectTargets.some((target) => diskDevice.test(target))) return true;
  return scan.commands.some((simple) => {
    const words = dropPrefixes(simple);
    if (words.length === 0) return false;
    if (destroys(words)) return true;
    const inner = depth < 3 ? innerScript(words) : null;
    const innerScan = inner === null ? null : scanCommandWords(inner);
    return innerScan !== null && scanDestroys(innerScan, depth + 1);
  });
}

// The first recursive removal of the simple commands that reaches outside the project, if any.
function removalOutside(commands: string[][], root: string): string | null {
  const paths = new ProjectPathResolver(root);
  for (const simple of commands) {
    const words = dropPrefixes(simple);
    if (words.length === 0) continue;
    if (directoryChangers.has(baseName(words[0]))) {
      const target = words.slice(1).find((word) => !word.startsWith('-') || word === '-');
      const unknown = target === undefined || target === '-' || ((target.startsWith('$') || target.startsWith('%')) && !currentFolderReference.test(target));
      paths.aqui = unknown ? null : paths.resolver(target);
      continue;
    }
    for (const target of recursiveTargets(words)) {
      if (!paths.dentro(paths.resolver(target))) return target;
    }
  }
  return null;
}

// A refusal reason, or null when the command may go on to be approved.
export function shellGuard(command: string, root: string): string | null {
  const text = command.trim();
  const scan = scanCommandWords(text);
  if (scan ? scanDestroys(scan, 0) : destructiveText.some((pattern) => pattern.test(text))) return 'destrutivo';
  // Removals are read with a backslash as a folder separator too, as a Windows shell reads
  // paths; under a POSIX root bash's own reading counts as well, and either refuses.
  const posixRoot = !new ProjectPathResolver(root).windows;
  const outside = removalOutside(splitCommandWords(text), root) ?? (scan && posixRoot ? removalOutside(scan.commands, root) : null);
  return outside === null ? null : `remoção recursiva fora do projeto (${outside})`;
}
