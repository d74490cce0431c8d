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

export function textArg(value: unknown): string {
  return value === undefined || value === null ? '' : String(value);
}

// A missing file reads as this native error; any other read failure means the file is there.
export function isMissingFile(message: string): boolean {
  return message.endsWith('(os error 2)');
}
