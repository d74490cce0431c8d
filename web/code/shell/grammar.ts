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
  NodeType(node: Node): string;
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

export function nodeType(node: Node): string {
  return syntax!.NodeType(node);
}

export function walk(node: Node, visit: (node: Node) => boolean): void {
  syntax!.Walk(node, (child) => (child === null ? true : visit(child)));
}

// The command's syntax tree, or null when the parser is not loaded yet or bash would not accept
// the command: both mean "cannot be read", and the caller fails closed.
export function parseShell(text: string): ShellFile | null {
  if (!parser) return null;
  try {
    return parser.Parse(text, '');
  } catch {
    return null;
  }
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The source text of a node (the parser counts UTF-8 bytes).
export function sourceOf(text: string, node: Node): string {
  return decoder.decode(encoder.encode(text).subarray(node.Pos().Offset(), node.End().Offset()));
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
