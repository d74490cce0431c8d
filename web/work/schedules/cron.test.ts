import { describe, expect, it } from 'vitest';
import {
  ErroCron,
  cronPresets,
  describeCron,
  formatInZone,
  isValidCron,
  isValidTimeZone,
  nextCronRun,
  nextCronRuns,
  parseCron,
  scheduleTimeZones,
  zonedInstant,
} from './cron';

describe('parseCron', () => {
  const refused: [string, string][] = [
    ['', 'Falta a expressão cron.'],
    ['   ', 'Falta a expressão cron.'],
    // 121 characters.
    [`${'1,'.repeat(56)}1 * * * *`, 'Expressão cron demasiado longa.'],
    // Too long is told before anything about the fields.
    ['x'.repeat(121), 'Expressão cron demasiado longa.'],
    ['@hourlyish', 'Atalho desconhecido: @hourlyish.'],
    ['* * * *', 'Uma expressão cron tem 5 campos: minuto, hora, dia do mês, mês e dia da semana.'],
    ['* * * * * *', 'Uma expressão cron tem 5 campos: minuto, hora, dia do mês, mês e dia da semana.'],
    ['1,,2 * * * *', 'Lista vazia no campo minuto.'],
    ['* * * * 1,', 'Lista vazia no campo dia da semana.'],
    ['*/5/2 * * * *', 'Passo inválido em «*/5/2».'],
    ['*/0 * * * *', 'Passo inválido em «*/0».'],
    ['* */100 * * *', 'Passo inválido em «*/100».'],
    ['* */x * * *', 'Passo inválido em «*/x».'],
    ['1-2-3 * * * *', 'Intervalo inválido em «1-2-3».'],
    ['* 5- * * *', 'Intervalo inválido em «5-».'],
    ['* * * * 5-1', 'Intervalo ao contrário em «5-1» (usa 1-5 ou uma lista).'],
    ['* * * DEC-JAN/2 *', 'Intervalo ao contrário em «DEC-JAN/2» (usa 1-12 ou uma lista).'],
    ['x * * * *', 'Valor inválido «x» no campo minuto.'],
    ['007 * * * *', 'Valor inválido «007» no campo minuto.'],
    ['* * * * MON-JAN', 'Valor inválido «JAN» no campo dia da semana.'],
    ['* * * MON *', 'Valor inválido «MON» no campo mês.'],
    ['60 * * * *', 'O minuto tem de estar entre 0 e 59 (veio 60).'],
    ['* 24 * * *', 'O hora tem de estar entre 0 e 23 (veio 24).'],
    ['* * 0 * *', 'O dia do mês tem de estar entre 1 e 31 (veio 0).'],
    ['* * * 13 *', 'O mês tem de estar entre 1 e 12 (veio 13).'],
    ['* * * * 8', 'O dia da semana tem de estar entre 0 e 7 (veio 8).'],
  ];
  it.each(refused)('refuses «%s» with «%s»', (expression, message) => {
    let thrown: unknown;
    try {
      parseCron(expression);
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBeInstanceOf(ErroCron);
    expect(thrown).toMatchObject({ name: 'ErroCron', message });
    expect(isValidCron(expression)).toBe(false);
  });

  it('reads the value sets of each field', () => {
    expect(parseCron('*/20 9-17/4 1,15,15 JAN,mar-may 7,MON-fri')).toMatchObject({
      fonte: '*/20 9-17/4 1,15,15 JAN,mar-may 7,MON-fri',
      minutos: [0, 20, 40],
      horas: [9, 13, 17],
      dias: [1, 15],
      meses: [1, 3, 4, 5],
      diasSemana: [0, 1, 2, 3, 4, 5],
      diaLivre: false,
      semanaLivre: false,
    });
    // A single value with a step runs to the field's end; "*" of the weekday stops at Saturday.
    expect(parseCron('50/5 * */10 * */2')).toMatchObject({
      minutos: [50, 55],
      dias: [1, 11, 21, 31],
      diasSemana: [0, 2, 4, 6],
      diaLivre: true,
      semanaLivre: true,
    });
    expect(parseCron('* * * * 7').diasSemana).toEqual([0]);
    expect(parseCron('* * * * MON-FRI').diasSemana).toEqual(parseCron('* * * * 1-5').diasSemana);
  });

  it('replaces shortcuts in any case, and measures the length after collapsing blanks', () => {
    expect(parseCron('  @Daily ').fonte).toBe('0 0 * * *');
    expect(parseCron('@ANNUALLY').campos).toEqual(['0', '0', '1', '1', '*']);
    const spaced = `0   0\t1 ${' '.repeat(200)}* *`;
    expect(parseCron(spaced).fonte).toBe('0 0 1 * *');
    const exactly120 = `${'1,'.repeat(55)}10 * * * *`;
    expect(exactly120).toHaveLength(120);
    expect(isValidCron(exactly120)).toBe(true);
    expect(isValidCron(exactly120.replaceAll(' ', '    '))).toBe(true);
  });
});

describe('describeCron', () => {
  const cases: [string, string][] = [
    ['0 9 * * *', 'Todos os dias às 9h'],
    ['30 8 * * 1-5', 'Dias úteis às 8h30'],
    ['0 9 1 * *', 'No dia 1 de cada mês às 9h'],
    ['0 10 * * 1', 'Todas as segundas-feiras às 10h'],
    ['*/15 * * * *', 'A cada 15 minutos'],
    ['*/15 9-17 * * 1-5', 'Dias úteis, a cada 15 minutos, das 9h às 17h'],
    ['* * * * *', 'A cada minuto'],
    ['0 * * * *', 'De hora a hora'],
    ['5 * * * 0,6', 'Fins de semana, de hora a hora, ao minuto 5'],
    ['0 */6 * * *', 'A cada 6 horas'],
    ['10 */2 * * *', 'A cada 2 horas, ao minuto 10'],
    ['30 9-18 * * *', 'De hora a hora das 9h30 às 18h30'],
    ['0 8,12,18 * * *', 'Todos os dias às 8h, 12h e 18h'],
    ['0,30 9 * * 6', 'Todos os sábados às 9h e 9h30'],
    ['0,20,40 8-10 * * *', 'Aos minutos 0, 20 e 40, das 8h às 10h'],
    ['0,30 1,3,5,7,9,11,13 * * *', 'Aos minutos 0 e 30 às 1h, 3h, 5h, 7h, 9h, 11h e 13h'],
    ['0 9 * * 1,3', 'Às segundas e quartas às 9h'],
    ['0 9 * * 2-4', 'De terça a quinta às 9h'],
    ['0 9 1-7 * *', 'Do dia 1 ao dia 7 de cada mês às 9h'],
    ['0 9 1,15 * *', 'Nos dias 1 e 15 de cada mês às 9h'],
    ['0 9 * 6-8 *', 'Todos os dias de junho a agosto às 9h'],
    ['0 9 1 1,7 *', 'No dia 1 em janeiro e julho às 9h'],
    ['0 9 * 12 1-5', 'Dias úteis em dezembro às 9h'],
    ['0 9 1 * 1', 'No dia 1 de cada mês ou todas as segundas-feiras às 9h'],
    ['0 0 30 2 *', 'No dia 30 em fevereiro às 0h'],
    // A day field that begins with "*" does not restrict the days, so it is not described.
    ['0 9 */2 * *', 'Todos os dias às 9h'],
    ['@weekly', 'Todos os domingos às 0h'],
  ];
  it.each(cases)('describes «%s» as «%s»', (expression, text) => {
    expect(describeCron(expression)).toBe(text);
  });

  it('describes every preset and throws ErroCron for an invalid expression', () => {
    expect(cronPresets.map((preset) => describeCron(preset.cron))).toEqual([
      'Todos os dias às 9h',
      'Dias úteis às 8h30',
      'Todas as segundas-feiras às 10h',
      'No dia 1 de cada mês às 9h',
    ]);
    expect(() => describeCron('61 * * * *')).toThrow(ErroCron);
  });
});

const iso = (dates: Date[]) => dates.map((date) => date.toISOString());

describe('nextCronRun in Lisbon', () => {
  it('runs a 1:00 run of the spring-forward day at 2:00, the first instant after the gap', () => {
    // 29 March 2026: 1:00 WET becomes 2:00 WEST.
    expect(iso(nextCronRuns('0 1 * * *', 'Europe/Lisbon', Date.UTC(2026, 2, 27, 12), 3))).toEqual([
      '2026-03-28T01:00:00.000Z',
      '2026-03-29T01:00:00.000Z',
      '2026-03-30T00:00:00.000Z',
    ]);
    // Every wall time of the gap lands on its end, once.
    expect(iso(nextCronRuns('*/20 1 * * *', 'Europe/Lisbon', Date.UTC(2026, 2, 28, 12), 2))).toEqual([
      '2026-03-29T01:00:00.000Z',
      '2026-03-30T00:00:00.000Z',
    ]);
  });

  it('runs a 1:00 run of the fall-back day at the first of the two 1:00s, once', () => {
    // 25 October 2026: 2:00 WEST becomes 1:00 WET, so 1:00 happens at 00:00Z and at 01:00Z.
    expect(iso(nextCronRuns('0 1 * * *', 'Europe/Lisbon', Date.UTC(2026, 9, 24, 12), 3))).toEqual([
      '2026-10-25T00:00:00.000Z',
      '2026-10-26T01:00:00.000Z',
      '2026-10-27T01:00:00.000Z',
    ]);
    expect(iso(nextCronRuns('30 * * * *', 'Europe/Lisbon', Date.UTC(2026, 9, 24, 23, 45), 3))).toEqual([
      '2026-10-25T00:30:00.000Z',
      '2026-10-25T02:30:00.000Z',
      '2026-10-25T03:30:00.000Z',
    ]);
    expect(zonedInstant('Europe/Lisbon', 2026, 10, 25, 1, 0)).toBe(Date.UTC(2026, 9, 25, 0, 0));
  });

  it('answers strictly after the given time, in milliseconds or as a date', () => {
    const nine = Date.UTC(2026, 0, 5, 9);
    expect(nextCronRun('0 9 * * *', 'UTC', nine)?.toISOString()).toBe('2026-01-06T09:00:00.000Z');
    expect(nextCronRun('0 9 * * *', 'UTC', new Date(nine - 1))?.toISOString()).toBe('2026-01-05T09:00:00.000Z');
  });

  it('runs on the day of month or on the weekday when both are restricted', () => {
    // January 2026: the 1st is a Thursday, Mondays are the 5th, 12th, 19th and 26th.
    expect(iso(nextCronRuns('0 9 1 * 1', 'UTC', Date.UTC(2025, 11, 31), 6)).map((t) => t.slice(0, 10))).toEqual([
      '2026-01-01',
      '2026-01-05',
      '2026-01-12',
      '2026-01-19',
      '2026-01-26',
      '2026-02-01',
    ]);
  });

  it('gives up on an impossible date after eight years, and caps the runs at 500', () => {
    expect(nextCronRun('0 0 30 2 *', 'Europe/Lisbon', Date.UTC(2026, 0, 1))).toBeNull();
    expect(nextCronRuns('0 0 30 2 *', 'Europe/Lisbon', Date.UTC(2026, 0, 1), 3)).toEqual([]);
    // The 29th of February of 2032 is within the eight years after 2026.
    expect(nextCronRun('0 0 29 2 *', 'UTC', Date.UTC(2026, 0, 1))?.toISOString()).toBe('2028-02-29T00:00:00.000Z');
    expect(nextCronRuns('* * * * *', 'UTC', 0, 1000)).toHaveLength(500);
    expect(nextCronRuns('* * * * *', 'UTC', 0, -3)).toEqual([]);
  });

  it('refuses a zone that the platform does not know', () => {
    expect(() => nextCronRun('0 9 * * *', 'Europe/Atlantida', 0)).toThrow(
      new ErroCron('Fuso horário desconhecido: Europe/Atlantida.'),
    );
  });
});

describe('time zones', () => {
  it('knows IANA zones only, up to 64 characters', () => {
    expect([isValidTimeZone('Europe/Lisbon'), isValidTimeZone('UTC'), isValidTimeZone('Australia/Lord_Howe')]).toEqual([
      true,
      true,
      true,
    ]);
    expect([isValidTimeZone(''), isValidTimeZone('Mars/Olympus'), isValidTimeZone(`Europe/${'x'.repeat(60)}`)]).toEqual([
      false,
      false,
      false,
    ]);
  });

  it('formats a time in the zone with the Portuguese short weekday, day, month and time', () => {
    // The weekday's short form depends on the platform's locale data ("seg." or "segunda").
    expect(formatInZone('2026-03-30T07:30:00Z', 'Europe/Lisbon')).toMatch(/^seg[a-z]*\.?, 30\/03,? 08:30$/);
    expect(formatInZone('2026-03-30T07:30:00Z', 'America/Sao_Paulo')).toMatch(/04:30$/);
    expect(formatInZone('not a time')).toBe('');
  });

  it('offers the fixed zones, then the computer and the schedule zones, each once', () => {
    const zones = scheduleTimeZones('Asia/Tokyo');
    expect(zones.slice(0, 8)).toEqual([
      'Europe/Lisbon',
      'Atlantic/Madeira',
      'Atlantic/Azores',
      'Europe/London',
      'Europe/Madrid',
      'Europe/Paris',
      'America/Sao_Paulo',
      'UTC',
    ]);
    expect(zones.at(-1)).toBe('Asia/Tokyo');
    expect(new Set(zones).size).toBe(zones.length);
    expect(scheduleTimeZones('Europe/Lisbon').filter((zone) => zone === 'Europe/Lisbon')).toHaveLength(1);
  });
});
