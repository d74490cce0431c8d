// Every simple command of a command line, however complex the line, with its words as bash passes
// them where they are plain, and as written where bash would expand them ("$HOME" stays "$HOME").
import { doubleQuotedText, nodeType, parseShell, sourceOf, walk, type Command, type Redirect, type Word } from './grammar';

export interface CommandScan {
  // In the order bash meets them, the words of commands inside substitutions included.
  commands: string[][];
  // The files that redirections write to, read or name.
  redirectTargets: string[];
  // The names of functions that call themselves.
  selfCallingFunctions: string[];
}

function wordText(source: string, word: Word): string {
  let text = '';
  for (const part of word.Parts) {
    const type = nodeType(part);
    if (type === 'Lit') {
      const value = part.Value!;
      for (let i = 0; i < value.length; i++) text += value[i] === '\\' && i + 1 < value.length ? value[++i] : value[i];
    } else if (type === 'SglQuoted' && !part.Dollar) {
      text += part.Value!;
    } else if (type === 'DblQuoted' && !part.Dollar) {
      for (const inner of part.Parts!) {
        if (nodeType(inner) !== 'Lit') {
          text += sourceOf(source, inner);
          continue;
        }
        text += doubleQuotedText(inner.Value!);
      }
    } else {
      text += sourceOf(source, part);
    }
  }
  return text;
}

function callsItself(name: string, body: Command): boolean {
  let found = false;
  walk(body, (node) => {
    if (nodeType(node) === 'CallExpr') {
      const first = (node as Command).Args![0];
      if (first && first.Parts.length === 1 && first.Parts[0].Value === name) found = true;
    }
    return !found;
  });
  return found;
}

// The scan, or null when bash would refuse the line (or the parser is not loaded yet).
export function scanCommandWords(source: string): CommandScan | null {
  const file = parseShell(source);
  if (!file) return null;
  const scan: CommandScan = { commands: [], redirectTargets: [], selfCallingFunctions: [] };
  walk(file, (node) => {
    switch (nodeType(node)) {
      case 'CallExpr': {
        const words = (node as Command).Args!.map((word) => wordText(source, word));
        if (words.length > 0) scan.commands.push(words);
        break;
      }
      case 'Redirect': {
        const target = (node as Redirect).Word;
        if (target) scan.redirectTargets.push(wordText(source, target));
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
  return scan;
}
