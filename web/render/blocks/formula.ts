// The calculator's formula language: numbers, variables, + - * / % ^, parentheses and a few
// functions. The assistant writes the formulas, so they are parsed by this small grammar and
// evaluated by walking the tree; nothing is ever handed to the page's script engine.

export type FormulaToken =
  | { kind: 'num'; value: number }
  | { kind: 'nome'; name: string }
  | { kind: 'sim'; symbol: string };

export type Operator = '+' | '-' | '*' | '/' | '%' | '^';

export type FormulaNode =
  | { kind: 'num'; value: number }
  | { kind: 'var'; name: string }
  | { kind: 'neg'; operand: FormulaNode }
  | { kind: 'op'; op: Operator; a: FormulaNode; b: FormulaNode }
  | { kind: 'fn'; name: FunctionName; args: FormulaNode[] };

export const formulaLimit = 300;

// Each function with its smallest and largest argument count.
const functions = {
  min: [1, 12],
  max: [1, 12],
  round: [1, 2],
  floor: [1, 1],
  ceil: [1, 1],
  abs: [1, 1],
  sqrt: [1, 1],
  pow: [2, 2],
  log: [1, 1],
  log10: [1, 1],
  exp: [1, 1],
} as const satisfies Record<string, readonly [number, number]>;

export type FunctionName = keyof typeof functions;

const constants: Record<string, number> = { pi: Math.PI, e: Math.E };

const symbols = '+-*/%^(),';

const isDigit = (code: number) => code >= 48 && code <= 57;

function isNameStart(text: string, at: number): boolean {
  const code = text.charCodeAt(at);
  if ((code >= 97 && code <= 122) || (code >= 65 && code <= 90) || code === 95) return true;
  return code > 127 && /\p{L}/u.test(text[at]);
}

const isNamePart = (text: string, at: number) => isNameStart(text, at) || isDigit(text.charCodeAt(at));

// The end of a run of digits starting at `at`.
function digitsEnd(text: string, at: number): number {
  while (at < text.length && isDigit(text.charCodeAt(at))) at++;
  return at;
}

// The end of a number starting at `at`, or -1 when none starts there.
function numberEnd(text: string, at: number): number {
  let end = digitsEnd(text, at);
  const whole = end > at;
  if (text[end] === '.' && isDigit(text.charCodeAt(end + 1))) end = digitsEnd(text, end + 1);
  else if (!whole) return -1;
  if (text[end] === 'e' || text[end] === 'E') {
    const sign = text[end + 1] === '+' || text[end + 1] === '-' ? 1 : 0;
    const exponent = digitsEnd(text, end + 1 + sign);
    if (exponent > end + 1 + sign) end = exponent;
  }
  return end;
}

// The tokens of a formula, or null when it holds a character outside the language.
export function tokenizeFormula(text: string): FormulaToken[] | null {
  const tokens: FormulaToken[] = [];
  let at = 0;
  while (at < text.length) {
    const ch = text[at];
    if (isDigit(text.charCodeAt(at)) || ch === '.') {
      const end = numberEnd(text, at);
      if (end === -1) return null;
      tokens.push({ kind: 'num', value: Number(text.slice(at, end)) });
      at = end;
    } else if (isNameStart(text, at)) {
      let end = at + 1;
      while (end < text.length && isNamePart(text, end)) end++;
      tokens.push({ kind: 'nome', name: text.slice(at, end) });
      at = end;
    } else if (symbols.includes(ch)) {
      tokens.push({ kind: 'sim', symbol: ch });
      at++;
    } else if (ch === ' ' || /\s/.test(ch)) {
      at++;
    } else {
      return null;
    }
  }
  return tokens;
}

class Parser {
  private at = 0;

  constructor(
    private readonly tokens: FormulaToken[],
    private readonly known: ReadonlySet<string>,
  ) {}

  parse(): FormulaNode | null {
    const tree = this.expression();
    return tree && this.at === this.tokens.length ? tree : null;
  }

  private symbol(): string | undefined {
    const token = this.tokens[this.at];
    return token?.kind === 'sim' ? token.symbol : undefined;
  }

  private expression(): FormulaNode | null {
    let left = this.term();
    for (let s = this.symbol(); left && (s === '+' || s === '-'); s = this.symbol()) {
      this.at++;
      const right = this.term();
      left = right && { kind: 'op', op: s, a: left, b: right };
    }
    return left;
  }

  private term(): FormulaNode | null {
    let left = this.unary();
    for (let s = this.symbol(); left && (s === '*' || s === '/' || s === '%'); s = this.symbol()) {
      this.at++;
      const right = this.unary();
      left = right && { kind: 'op', op: s, a: left, b: right };
    }
    return left;
  }

  private unary(): FormulaNode | null {
    const s = this.symbol();
    if (s === '-') {
      this.at++;
      const operand = this.unary();
      return operand && { kind: 'neg', operand };
    }
    if (s === '+') {
      this.at++;
      return this.unary();
    }
    return this.power();
  }

  // "^" binds tighter than a sign before it and takes a signed exponent: -2^2 is -4, 2^-1 is 0.5.
  private power(): FormulaNode | null {
    const base = this.primary();
    if (!base || this.symbol() !== '^') return base;
    this.at++;
    const exponent = this.unary();
    return exponent && { kind: 'op', op: '^', a: base, b: exponent };
  }

  private primary(): FormulaNode | null {
    const token = this.tokens[this.at++];
    if (!token) return null;
    if (token.kind === 'num') return { kind: 'num', value: token.value };
    if (token.kind === 'nome') {
      if (this.symbol() === '(') return this.call(token.name);
      if (this.known.has(token.name)) return { kind: 'var', name: token.name };
      return Object.hasOwn(constants, token.name) ? { kind: 'num', value: constants[token.name] } : null;
    }
    if (token.symbol !== '(') return null;
    const inner = this.expression();
    if (!inner || this.symbol() !== ')') return null;
    this.at++;
    return inner;
  }

  private call(name: string): FormulaNode | null {
    if (!Object.hasOwn(functions, name)) return null;
    const [least, most] = functions[name as FunctionName];
    this.at++;
    const args: FormulaNode[] = [];
    if (this.symbol() !== ')') {
      for (;;) {
        const arg = this.expression();
        if (!arg) return null;
        args.push(arg);
        if (this.symbol() !== ',') break;
        this.at++;
      }
    }
    if (this.symbol() !== ')' || args.length < least || args.length > most) return null;
    this.at++;
    return { kind: 'fn', name: name as FunctionName, args };
  }
}

// The tree of a formula whose only variables are `known`, or null when it is not a valid formula.
export function parseFormula(text: string, known: ReadonlySet<string>): FormulaNode | null {
  if (text.length > formulaLimit) return null;
  const tokens = tokenizeFormula(text);
  if (!tokens || tokens.length === 0) return null;
  return new Parser(tokens, known).parse();
}

export type Variables = ReadonlyMap<string, number>;

// Rounds half-way values towards positive infinity: -2.5 gives -2.
function roundTo(value: number, decimals?: number): number {
  if (decimals === undefined) return Math.round(value);
  const places = Math.min(6, Math.max(0, Math.round(decimals)));
  const scale = 10 ** places;
  return Math.round(value * scale) / scale;
}

function apply(name: FunctionName, args: number[]): number {
  switch (name) {
    case 'min':
      return Math.min(...args);
    case 'max':
      return Math.max(...args);
    case 'round':
      return roundTo(args[0], args[1]);
    case 'pow':
      return args[0] ** args[1];
    default:
      return Math[name](args[0]);
  }
}

function value(node: FormulaNode, variables: Variables): number {
  switch (node.kind) {
    case 'num':
      return node.value;
    case 'var':
      return variables.get(node.name) ?? NaN;
    case 'neg':
      return -value(node.operand, variables);
    case 'fn':
      return apply(
        node.name,
        node.args.map((arg) => value(arg, variables)),
      );
    case 'op': {
      const a = value(node.a, variables);
      const b = value(node.b, variables);
      switch (node.op) {
        case '+':
          return a + b;
        case '-':
          return a - b;
        case '*':
          return a * b;
        case '/':
          return a / b;
        case '%':
          return a % b;
        case '^':
          return a ** b;
      }
    }
  }
}

// The value of a tree, or null when it is not a finite number (division by zero included).
export function evaluateFormula(tree: FormulaNode, variables: Variables): number | null {
  const result = value(tree, variables);
  return Number.isFinite(result) ? result : null;
}
