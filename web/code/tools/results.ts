import type { ToolResult } from '../../agent/types';

export const refusalText = 'A pessoa recusou este pedido: não foi feito. Não voltes a tentar o mesmo sem lhe perguntar o que prefere.';
// Edits and writes check the file again just before writing: a change made while the user was
// deciding is never overwritten.
export const changedBeforeWriteText = 'O ficheiro foi alterado entretanto, enquanto esperava pela aprovação: não escrevi nada. Lê-o de novo antes de o alterar.';

export function refusalResult(): ToolResult {
  return { output: refusalText, isError: true };
}

export function failure(output: string): ToolResult {
  return { output, isError: true };
}

export const noMatches = '(sem correspondências)';

// Optional numeric argument: missing, zero or not a number gives the default.
export function numberOr(value: unknown, fallback: number): number {
  const number = typeof value === 'number' ? value : typeof value === 'string' && value.trim() !== '' ? Number(value) : NaN;
  return Number.isFinite(number) && number !== 0 ? number : fallback;
}

// A text argument of a tool call: missing reads as empty text, and any other type than text is
// refused, so that no tool acts on the text form of a number, list or object it was not meant to
// get ("[object Object]" as a path, "rm,-rf" as a command). The call fails and the model reads why.
export function textArg(args: Record<string, unknown>, name: string): string {
  const value = args[name];
  if (value === undefined || value === null) return '';
  if (typeof value === 'string') return value;
  throw new Error(`o argumento ${name} tem de ser texto.`);
}

// A missing file reads as this native error; any other read failure means the file is there.
export function isMissingFile(message: string): boolean {
  return message.endsWith('(os error 2)');
}
