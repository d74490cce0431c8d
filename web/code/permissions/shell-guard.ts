// Commands that the coding agent may not run at all, whoever approves: ones that destroy the
// machine, and recursive removals that reach outside the project.

const destructivePatterns = [
  /\bmkfs(?:\.\w+)?\b/,
  /\bdd\s+if=/,
  /:\(\)\s*\{[\s\S]*\};\s*:/,
  /\b(?:shutdown|reboot|halt|poweroff)\b/,
  /\bchmod\s+-R\s+777\s+\//,
  />\s*\/dev\/(?:sd|nvme|disk)/,
  /\b(?:Format-Volume|Clear-Disk|Stop-Computer|Restart-Computer)\b/i,
  /(?:^|[;&|(])\s*format(?:\.com)?\s+[a-z]:/im,
];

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

// A refusal reason, or null when the command may go on to be approved.
export function shellGuard(command: string, root: string): string | null {
  const text = command.trim();
  if (destructivePatterns.some((pattern) => pattern.test(text))) return 'destrutivo';
  const paths = new ProjectPathResolver(root);
  for (const simple of splitCommandWords(text)) {
    const words = dropPrefixes(simple);
    if (words.length === 0) continue;
    if (directoryChangers.has(baseName(words[0]))) {
      const target = words.slice(1).find((word) => !word.startsWith('-') || word === '-');
      const unknown = target === undefined || target === '-' || ((target.startsWith('$') || target.startsWith('%')) && !currentFolderReference.test(target));
      paths.aqui = unknown ? null : paths.resolver(target);
      continue;
    }
    for (const target of recursiveTargets(words)) {
      if (!paths.dentro(paths.resolver(target))) return `remoção recursiva fora do projeto (${target})`;
    }
  }
  return null;
}
