// When a cron expression runs next, in a time zone's wall clock.
import { ErroCron, parseCron, type ParsedCron } from './cron-parse.ts';
import { isValidTimeZone, wallClock, zonedInstantOfWall } from './time-zones.ts';

const dayMs = 86_400_000;
const minuteMs = 60_000;
// How far ahead the search looks: eight years of days, so every leap day is seen twice.
const searchDays = 366 * 8;
const maxRuns = 500;

function dayMatches(cron: ParsedCron, allowed: DayFlags, date: Date): boolean {
  if (!allowed.months[date.getUTCMonth() + 1]) return false;
  const dayOfMonth = allowed.days[date.getUTCDate()];
  const weekday = allowed.weekdays[date.getUTCDay()];
  if (cron.diaLivre && cron.semanaLivre) return true;
  if (cron.diaLivre) return weekday;
  if (cron.semanaLivre) return dayOfMonth;
  return dayOfMonth || weekday;
}

interface DayFlags {
  months: boolean[];
  days: boolean[];
  weekdays: boolean[];
}

const flagCache = new WeakMap<ParsedCron, DayFlags>();

function flagsOf(cron: ParsedCron): DayFlags {
  let flags = flagCache.get(cron);
  if (!flags) {
    const flagged = (values: number[], size: number) => {
      const out = new Array<boolean>(size).fill(false);
      for (const value of values) out[value] = true;
      return out;
    };
    flags = { months: flagged(cron.meses, 13), days: flagged(cron.dias, 32), weekdays: flagged(cron.diasSemana, 7) };
    flagCache.set(cron, flags);
  }
  return flags;
}

function checkedZone(zone: string): void {
  if (!isValidTimeZone(zone)) throw new ErroCron(`Fuso horário desconhecido: ${zone}.`);
}

function nextAfter(cron: ParsedCron, zone: string, after: number): number | null {
  const flags = flagsOf(cron);
  const afterWall = wallClock(zone, after);
  const firstDay = Math.floor(afterWall / dayMs) * dayMs;
  for (let i = 0; i < searchDays; i++) {
    const day = firstDay + i * dayMs;
    const date = new Date(day);
    if (!dayMatches(cron, flags, date)) continue;
    for (const hour of cron.horas) {
      for (const minute of cron.minutos) {
        const wall = day + hour * 3_600_000 + minute * minuteMs;
        // A wall time up to the wall clock of `after` has its first instant at or before `after`
        // (instants grow with wall times), so on the first day those are skipped unconverted.
        if (wall <= afterWall) continue;
        const instant = zonedInstantOfWall(zone, wall);
        if (instant > after) return instant;
      }
    }
  }
  return null;
}

function parsed(cron: string | ParsedCron): ParsedCron {
  return typeof cron === 'string' ? parseCron(cron) : cron;
}

// The first run strictly after `after`, or null when none comes within the search.
export function nextCronRun(cron: string | ParsedCron, zone: string, after: Date | number): Date | null {
  const expression = parsed(cron);
  checkedZone(zone);
  const found = nextAfter(expression, zone, new Date(after).getTime());
  return found === null ? null : new Date(found);
}

// Up to `count` (at most 500) consecutive runs after `from`.
export function nextCronRuns(cron: string | ParsedCron, zone: string, from: Date | number, count: number): Date[] {
  const expression = parsed(cron);
  checkedZone(zone);
  const runs: Date[] = [];
  const wanted = Math.min(Math.max(0, Math.floor(count)), maxRuns);
  let last = new Date(from).getTime();
  while (runs.length < wanted) {
    const found = nextAfter(expression, zone, last);
    if (found === null) break;
    runs.push(new Date(found));
    last = found;
  }
  return runs;
}
