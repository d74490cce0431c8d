// Five-field cron expressions: reading, checking and the value sets each field allows.

export class ErroCron extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'ErroCron';
  }
}

export interface ParsedCron {
  // The five fields with any shortcut already replaced.
  fonte: string;
  campos: [string, string, string, string, string];
  minutos: number[];
  horas: number[];
  dias: number[];
  meses: number[];
  // Sunday is 0.
  diasSemana: number[];
  // The day-of-month, or the day-of-week, field begins with "*".
  diaLivre: boolean;
  semanaLivre: boolean;
}

interface FieldRule {
  nome: string;
  lo: number;
  hi: number;
  // The top of "*" and of "v/step" (the day of week stops at Saturday: 7 is only another Sunday).
  top: number;
  names?: readonly string[];
  firstNameValue?: number;
}

const monthNames = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'] as const;
const dayNames = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'] as const;

const fieldRules: readonly FieldRule[] = [
  { nome: 'minuto', lo: 0, hi: 59, top: 59 },
  { nome: 'hora', lo: 0, hi: 23, top: 23 },
  { nome: 'dia do mês', lo: 1, hi: 31, top: 31 },
  { nome: 'mês', lo: 1, hi: 12, top: 12, names: monthNames, firstNameValue: 1 },
  { nome: 'dia da semana', lo: 0, hi: 7, top: 6, names: dayNames, firstNameValue: 0 },
];

const shortcuts: Record<string, string> = {
  '@hourly': '0 * * * *',
  '@daily': '0 0 * * *',
  '@midnight': '0 0 * * *',
  '@weekly': '0 0 * * 0',
  '@monthly': '0 0 1 * *',
  '@yearly': '0 0 1 1 *',
  '@annually': '0 0 1 1 *',
};

const maxLength = 120;

function readValue(text: string, rule: FieldRule): number {
  const named = rule.names?.indexOf(text.toUpperCase() as never) ?? -1;
  if (named >= 0) return named + (rule.firstNameValue ?? 0);
  if (!/^\d{1,2}$/.test(text)) throw new ErroCron(`Valor inválido «${text}» no campo ${rule.nome}.`);
  const value = Number(text);
  if (value < rule.lo || value > rule.hi) {
    throw new ErroCron(`O ${rule.nome} tem de estar entre ${rule.lo} e ${rule.hi} (veio ${value}).`);
  }
  return value;
}

function readPart(part: string, rule: FieldRule, into: Set<number>): void {
  const pieces = part.split('/');
  if (pieces.length > 2) throw new ErroCron(`Passo inválido em «${part}».`);
  let step = 1;
  if (pieces.length === 2) {
    if (!/^\d{1,2}$/.test(pieces[1]) || Number(pieces[1]) < 1) throw new ErroCron(`Passo inválido em «${part}».`);
    step = Number(pieces[1]);
  }
  const range = pieces[0];
  let start: number;
  let end: number;
  if (range === '*') {
    start = rule.lo;
    end = rule.top;
  } else if (range.includes('-')) {
    const ends = range.split('-');
    if (ends.length !== 2 || ends[0] === '' || ends[1] === '') throw new ErroCron(`Intervalo inválido em «${part}».`);
    start = readValue(ends[0], rule);
    end = readValue(ends[1], rule);
    if (start > end) throw new ErroCron(`Intervalo ao contrário em «${part}» (usa ${end}-${start} ou uma lista).`);
  } else {
    start = readValue(range, rule);
    end = pieces.length === 2 ? rule.top : start;
  }
  for (let value = start; value <= end; value += step) into.add(rule.names === dayNames && value === 7 ? 0 : value);
}

function readField(text: string, rule: FieldRule): number[] {
  const values = new Set<number>();
  for (const part of text.split(',')) {
    if (part === '') throw new ErroCron(`Lista vazia no campo ${rule.nome}.`);
    readPart(part, rule, values);
  }
  return [...values].sort((a, b) => a - b);
}

export function parseCron(expression: string | null | undefined): ParsedCron {
  let text = (expression ?? '').trim().replace(/\s+/g, ' ');
  if (text === '') throw new ErroCron('Falta a expressão cron.');
  if (text.length > maxLength) throw new ErroCron('Expressão cron demasiado longa.');
  if (text.startsWith('@')) {
    const replaced = shortcuts[text.toLowerCase()];
    if (replaced === undefined) throw new ErroCron(`Atalho desconhecido: ${text}.`);
    text = replaced;
  }
  const campos = text.split(' ');
  if (campos.length !== 5) {
    throw new ErroCron('Uma expressão cron tem 5 campos: minuto, hora, dia do mês, mês e dia da semana.');
  }
  const [minutos, horas, dias, meses, diasSemana] = campos.map((campo, i) => readField(campo, fieldRules[i]));
  return {
    fonte: text,
    campos: campos as ParsedCron['campos'],
    minutos,
    horas,
    dias,
    meses,
    diasSemana,
    diaLivre: campos[2].startsWith('*'),
    semanaLivre: campos[4].startsWith('*'),
  };
}

export function isValidCron(expression: string): boolean {
  try {
    parseCron(expression);
    return true;
  } catch {
    return false;
  }
}

export interface CronPreset {
  id: string;
  rotulo: string;
  cron: string;
}

// The form's quick choices.
export const cronPresets: readonly CronPreset[] = [
  { id: 'diario', rotulo: 'Todos os dias às 9h', cron: '0 9 * * *' },
  { id: 'uteis', rotulo: 'Dias úteis às 8h30', cron: '30 8 * * 1-5' },
  { id: 'segundas', rotulo: 'Todas as segundas às 10h', cron: '0 10 * * 1' },
  { id: 'mensal', rotulo: 'No dia 1 de cada mês', cron: '0 9 1 * *' },
];
