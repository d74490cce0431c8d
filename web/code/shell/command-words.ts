// Every simple command of a command line, however complex the line, with its words as bash passes
// them where they are plain, and as written where bash would expand them ("$HOME" stays "$HOME").
import { readPlainCommands } from './plain-command';
import { commandKind, doubleQuotedText, parseShell, partKind, sourceCutter, walk, type Command, type Node, type Redirect, type ShellFile, type Word } from './grammar';

export interface CommandScan {
  // In the order bash meets them, the words of commands inside substitutions included.
  commands: string[][];
  // The files that redirections write to, read or name.
  redirectTargets: string[];
  // The names of functions that call themselves.
  selfCallingFunctions: string[];
}

function wordText(sourceOf: (node: Node) => string, word: Word): string {
  let text = '';
  for (const part of word.Parts) {
    const type = partKind(part);
    if (type === 'Lit') {
      const value = part.Value!;
      for (let i = 0; i < value.length; i++) text += value[i] === '\\' && i + 1 < value.length ? value[++i] : value[i];
    } else if (type === 'SglQuoted' && !part.Dollar) {
      text += part.Value!;
    } else if (type === 'DblQuoted' && !part.Dollar) {
      for (const inner of part.Parts!) {
        if (partKind(inner) !== 'Lit') {
          text += sourceOf(inner);
          continue;
        }
        text += doubleQuotedText(inner.Value!);
      }
    } else {
      text += sourceOf(part);
    }
  }
  return text;
}

function callsItself(name: string, body: Command): boolean {
  let found = false;
  walk(body, (node) => {
    if (commandKind(node as Command) === 'CallExpr') {
      const first = (node as Command).Args![0];
      if (first && first.Parts.length === 1 && first.Parts[0].Value === name) found = true;
    }
    return !found;
  });
  return found;
}

// The scan, or null when bash would refuse the line (or the parser is not loaded yet).
export function scanCommandWords(source: string): CommandScan | null {
  // A plain line is read already, and walking the whole tree costs far more.
  const plain = readPlainCommands(source);
  if (plain) return { commands: plain.map((command) => command.words), redirectTargets: [], selfCallingFunctions: [] };
  const file = parseShell(source);
  if (!file) return null;
  const scan: CommandScan = { commands: [], redirectTargets: [], selfCallingFunctions: [] };
  try {
    collect(file, scan, sourceCutter(source));
  } catch {
    // A tree nested deeper than the stack allows.
    return null;
  }
  return scan;
}

// Told by fields only these kinds have, since the parser's NodeType is slow; every other node
// is only walked through.
function scannedKind(node: Command & Redirect): 'CallExpr' | 'Redirect' | 'FuncDecl' | 'other' {
  if (commandKind(node) === 'CallExpr') return 'CallExpr';
  if (node.Hdoc !== undefined && node.Word !== undefined) return 'Redirect';
  return node.Body !== undefined && node.Name !== undefined ? 'FuncDecl' : 'other';
}

function collect(file: ShellFile, scan: CommandScan, sourceOf: (node: Node) => string): void {
  walk(file, (node) => {
    switch (scannedKind(node as Command & Redirect)) {
      case 'CallExpr': {
        const words = (node as Command).Args!.map((word) => wordText(sourceOf, word));
        if (words.length > 0) scan.commands.push(words);
        break;
      }
      case 'Redirect': {
        const target = (node as Redirect).Word;
        if (target) scan.redirectTargets.push(wordText(sourceOf, target));
        break;
      }
      case 'FuncDecl': {
        const declaration = node as Command;
        if (callsItself(declaration.Name!.Value, declaration.Body! as unknown as Command)) scan.selfCallingFunctions.push(declaration.Name!.Value);
        break;
      }
    }
    return true;
  });
}
