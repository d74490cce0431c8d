// A command line in the one shape that can be judged by its words alone: simple commands joined by
// "|", "&&", "||", ";" or newlines, each word a plain literal once bash has removed quotes and
// escapes, and nothing that bash would expand, run or redirect behind the words' backs.
import { binaryOp, commandKind, doubleQuotedText, parseShell, partKind, redirectOp, type Redirect, type Stmt, type Word } from './grammar';

export interface PlainCommand {
  // The words as bash passes them to the program.
  words: string[];
  // Whether the command reads the output of the one before it.
  afterPipe: boolean;
}

const globChars = new Set(['*', '?', '[']);

interface ReadWord {
  text: string;
  // Offsets in `text` of the glob characters bash would expand.
  globs: number[];
}

// A word's text after quote removal, or null when any part of it would be expanded.
function readWord(word: Word): ReadWord | null {
  let text = '';
  const globs: number[] = [];
  for (const part of word.Parts) {
    switch (partKind(part)) {
      case 'Lit': {
        const value = part.Value!;
        for (let i = 0; i < value.length; i++) {
          const c = value[i];
          if (c === '\\') {
            // An escaped character is literal; a lone backslash at the end stays.
            text += i + 1 < value.length ? value[++i] : c;
            continue;
          }
          // Brace expansion: "{a,b}" and "{1..3}" become several words.
          if (c === '{') return null;
          // Tilde expansion, at a word's start or after "=" or ":" in assignment-like words.
          if (c === '~' && (text === '' || text.endsWith('=') || text.endsWith(':'))) return null;
          if (globChars.has(c)) globs.push(text.length);
          text += c;
        }
        break;
      }
      case 'SglQuoted':
        // $'…' decodes escapes of its own.
        if (part.Dollar) return null;
        text += part.Value!;
        break;
      case 'DblQuoted':
        // $"…" is translated through the locale.
        if (part.Dollar) return null;
        for (const inner of part.Parts!) {
          if (partKind(inner) !== 'Lit') return null;
          text += doubleQuotedText(inner.Value!);
        }
        break;
      default:
        return null;
    }
  }
  return { text, globs };
}

// A glob may stay when its matches can only be names under a literal folder of the project:
// "src/*.ts" may, while "*.ts" may not (a file named "-o.ts" would become an option), nor
// "/etc/*", nor a pattern that could match "." or "..".
function globIsContained({ text, globs }: ReadWord): boolean {
  if (globs.length === 0) return true;
  const firstSlash = text.indexOf('/');
  if (firstSlash <= 0 || globs[0] < firstSlash || text.startsWith('-')) return false;
  let start = 0;
  for (const part of text.split('/')) {
    const end = start + part.length;
    if (part.startsWith('.') && globs.some((at) => at >= start && at < end)) return false;
    start = end + 1;
  }
  return true;
}

function plainWord(word: Word | null): string | null {
  if (!word) return null;
  const read = readWord(word);
  return read && globIsContained(read) ? read.text : null;
}

const discardingOps = new Set<number>([redirectOp.out, redirectOp.append, redirectOp.clobber, redirectOp.all, redirectOp.appendAll]);

// Only output thrown away or sent to the other standard stream: ">/dev/null", "2>&1", ">&2".
function allowedRedirect(redirect: Redirect): boolean {
  if (redirect.N && redirect.N.Value !== '1' && redirect.N.Value !== '2') return false;
  const target = plainWord(redirect.Word);
  if (discardingOps.has(redirect.Op)) return target === '/dev/null';
  if (redirect.Op === redirectOp.dupOut) return target === '1' || target === '2' || target === '/dev/null';
  return false;
}

function readStmt(stmt: Stmt, afterPipe: boolean, into: PlainCommand[]): boolean {
  if (stmt.Negated || stmt.Background || stmt.Coprocess || stmt.Comments.length > 0) return false;
  if (!stmt.Redirs.every(allowedRedirect)) return false;
  const command = stmt.Cmd;
  if (!command) return false;
  switch (commandKind(command)) {
    case 'BinaryCmd':
      if (command.Op !== binaryOp.and && command.Op !== binaryOp.or && command.Op !== binaryOp.pipe) return false;
      return readStmt(command.X!, afterPipe, into) && readStmt(command.Y!, command.Op === binaryOp.pipe, into);
    case 'CallExpr': {
      if (command.Assigns!.length > 0) return false;
      const words: string[] = [];
      for (const word of command.Args!) {
        const text = plainWord(word);
        if (text === null) return false;
        words.push(text);
      }
      into.push({ words, afterPipe });
      return true;
    }
    default:
      return false;
  }
}

// The simple commands of a plain command line, in order, or null when the line is not plain
// (or the parser is not loaded yet): the caller then treats it as unknown.
export function readPlainCommands(text: string): PlainCommand[] | null {
  if (lastReading?.text !== text) lastReading = { text, commands: readAnew(text) };
  return lastReading.commands;
}
let lastReading: { text: string; commands: PlainCommand[] | null } | null = null;

// The characters that bash and the grammar are shown to read alike: printable ASCII, tab, newline,
// and letters and combining marks beyond ASCII. Control characters are not (a carriage return is
// a blank to the grammar and part of a word to bash, so "ls >&2<CR>x" writes a file), nor are
// U+0080 and U+0081 (which the grammar misreads), nor Unicode spaces; a line with any other
// character is not read at all.
export function readAlike(text: string): boolean {
  return /^[\t\n\x20-\x7e\p{L}\p{M}]*$/u.test(text);
}

function readAnew(text: string): PlainCommand[] | null {
  if (!readAlike(text)) return null;
  // A continued line reads as one word to bash but as two to anyone skimming the text.
  if (/\\\r?\n/.test(text)) return null;
  const file = parseShell(text);
  if (!file || file.Last.length > 0) return null;
  const commands: PlainCommand[] = [];
  try {
    for (const stmt of file.Stmts) if (!readStmt(stmt, false, commands)) return null;
  } catch {
    // A tree nested deeper than the stack allows.
    return null;
  }
  return commands.length > 0 ? commands : null;
}
