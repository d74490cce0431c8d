// Bash's own grammar, through a parser that reads a command as bash does (quotes, escapes,
// expansions, redirections, comments), so that decisions about a command never rest on a guess
// about how bash will split it.

// The parts of the parser's syntax tree that we read.
export interface Node {
  Pos(): { Offset(): number };
  End(): { Offset(): number };
}
export interface Lit extends Node {
  Value: string;
}
export interface WordPart extends Node {
  Value?: string;
  Dollar?: boolean;
  Parts?: WordPart[];
}
export interface Word extends Node {
  Parts: WordPart[];
}
export interface Redirect extends Node {
  Op: number;
  N: Lit | null;
  Word: Word | null;
  Hdoc: Word | null;
}
export interface Stmt extends Node {
  Cmd: Command | null;
  Redirs: Redirect[];
  Comments: unknown[];
  Negated: boolean;
  Background: boolean;
  Coprocess: boolean;
}
export interface Command extends Node {
  Op?: number;
  X?: Stmt;
  Y?: Stmt;
  Args?: Word[];
  Assigns?: unknown[];
  Name?: Lit;
  Body?: Stmt;
}
export interface ShellFile extends Node {
  Stmts: Stmt[];
  Last: unknown[];
}

interface Syntax {
  NewParser(...options: unknown[]): { Parse(text: string, name: string): ShellFile };
  KeepComments(keep: boolean): unknown;
  Variant(variant: unknown): unknown;
  LangBash: unknown;
  Walk(node: Node, visit: (node: Node | null) => boolean): void;
}

// Operator codes of the parser's tokens.
export const binaryOp = { and: 10, or: 11, pipe: 12, pipeAll: 13 } as const;
export const redirectOp = {
  out: 54,
  append: 55,
  input: 56,
  readWrite: 57,
  dupIn: 58,
  dupOut: 59,
  clobber: 60,
  heredoc: 61,
  dashHeredoc: 62,
  hereString: 63,
  all: 64,
  appendAll: 65,
} as const;

let syntax: Syntax | null = null;
let parser: { Parse(text: string, name: string): ShellFile } | null = null;
let loading: Promise<void> | null = null;

// Loads the parser once; later calls share the first load.
export function loadShellGrammar(): Promise<void> {
  loading ??= import('./sh-parser').then(
    (module) => {
      syntax = module.syntax as Syntax;
      parser = syntax.NewParser(syntax.KeepComments(true), syntax.Variant(syntax.LangBash));
    },
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

// The kind of a word part or a statement's command, told by the fields only that kind has:
// reading fields is fast, while asking the parser for a node's type costs tens of microseconds.
// Kinds we never admit read as "other".
export function partKind(part: WordPart): 'Lit' | 'SglQuoted' | 'DblQuoted' | 'other' {
  const fields = part as WordPart & { ValuePos?: unknown; Left?: unknown };
  if (fields.ValuePos !== undefined && typeof part.Value === 'string') return 'Lit';
  if (fields.Left === undefined || part.Dollar === undefined) return 'other';
  if (typeof part.Value === 'string') return 'SglQuoted';
  return Array.isArray(part.Parts) ? 'DblQuoted' : 'other';
}

export function commandKind(command: Command): 'CallExpr' | 'BinaryCmd' | 'other' {
  if (Array.isArray(command.Assigns) && Array.isArray(command.Args)) return 'CallExpr';
  return command.Y !== undefined && command.X !== undefined && typeof command.Op === 'number' ? 'BinaryCmd' : 'other';
}

export function walk(node: Node, visit: (node: Node) => boolean): void {
  syntax!.Walk(node, (child) => (child === null ? true : visit(child)));
}

// The parser's tree costs tens of microseconds a node to read, on the page's only thread; past
// this length a command is not read at all, which asks, rather than hold the page up.
export const readableLength = 1000;

// The command's syntax tree, or null when the parser is not loaded yet, the command is too long
// to read, or bash would not accept it: all mean "cannot be read", and the caller fails closed.
export function parseShell(text: string): ShellFile | null {
  if (!parser || text.length > readableLength) return null;
  // One command is read several times in a row (to decide, to key a grant, to guard it).
  if (lastParse?.text !== text) {
    let file: ShellFile | null = null;
    try {
      file = parser.Parse(text, '');
    } catch {
      file = null;
    }
    lastParse = { text, file };
  }
  return lastParse.file;
}
let lastParse: { text: string; file: ShellFile | null } | null = null;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// Cuts nodes' source text out of a command (the parser counts UTF-8 bytes), encoding it once.
export function sourceCutter(text: string): (node: Node) => string {
  const bytes = encoder.encode(text);
  return (node) => decoder.decode(bytes.subarray(node.Pos().Offset(), node.End().Offset()));
}

// Characters that a backslash escapes inside double quotes; before any other the backslash stays.
const escapableInDoubleQuotes = new Set(['$', '`', '"', '\\', '\n']);

// The text of a literal inside double quotes, as bash passes it.
export function doubleQuotedText(value: string): string {
  let text = '';
  for (let i = 0; i < value.length; i++) {
    if (value[i] === '\\' && escapableInDoubleQuotes.has(value[i + 1])) i++;
    text += value[i];
  }
  return text;
}
