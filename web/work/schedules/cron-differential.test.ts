// Our next runs against the npm cron-parser package, instant by instant, for a few thousand
// generated expressions in zones with summer time (whole-hour and half-hour changes) and without.
// Where the two differ by design, the difference must be explained by one of the named rules.
import { CronExpressionParser } from 'cron-parser';
import { describe, expect, it } from 'vitest';
import { nextCronRuns } from './cron';

const minute = 60_000;
const hour = 60 * minute;
const day = 24 * hour;
const runsPerCase = 8;

// A small deterministic generator, so a failure names a case that can be run again.
function generator(seed: number) {
  let state = seed;
  const next = (n: number) => {
    state = (Math.imul(state, 1_103_515_245) + 12_345) & 0x7fffffff;
    return state % n;
  };
  return next;
}

function cronField(random: (n: number) => number, lo: number, hi: number, names?: string[]): string {
  const value = () => lo + random(hi - lo + 1);
  const written = (v: number) => (names && random(4) === 0 ? names[v - lo] : String(v));
  switch (random(7)) {
    case 0:
      return '*';
    case 1:
      return `*/${1 + random(Math.min(hi - lo, 15))}`;
    case 2:
      return written(value());
    case 3: {
      const a = value();
      return `${written(a)}-${written(a + random(hi - a + 1))}`;
    }
    case 4: {
      const a = value();
      return `${a}-${a + random(hi - a + 1)}/${1 + random(5)}`;
    }
    case 5:
      return `${value()}/${1 + random(20)}`;
    default:
      // cron-parser refuses a value written twice; we take it once.
      return [...new Set(Array.from({ length: 2 + random(3) }, value))].map(written).join(',');
  }
}

const monthNames = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
const dayNames = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];

function randomCron(random: (n: number) => number): string {
  // Hours of the night more often, where the clocks change.
  const hourField = random(3) === 0 ? `${random(2)}${random(2) ? `,${2 + random(2)}` : ''}` : cronField(random, 0, 23);
  const weekday = cronField(random, 0, 6, dayNames);
  return [
    cronField(random, 0, 59),
    hourField,
    cronField(random, 1, 31),
    cronField(random, 1, 12, monthNames),
    random(10) === 0 ? weekday.replace(/^0$/, '7') : weekday,
  ].join(' ');
}

// Summer-time changes of 2026 (UTC instants): Lisbon and New York move by an hour, Lord Howe by
// half an hour; Kolkata and UTC have none.
const zones: Record<string, number[]> = {
  'Europe/Lisbon': [Date.UTC(2026, 2, 29, 1), Date.UTC(2026, 9, 25, 1)],
  'America/New_York': [Date.UTC(2026, 2, 8, 7), Date.UTC(2026, 10, 1, 6)],
  'Australia/Lord_Howe': [Date.UTC(2026, 3, 4, 15), Date.UTC(2026, 9, 3, 15, 30)],
  'Asia/Kolkata': [],
  UTC: [],
};

// The zone's offset in minutes, read through a different door than the module's wall clock.
const offsetFormats = new Map<string, Intl.DateTimeFormat>();
function offsetOf(zone: string, instant: number): number {
  let format = offsetFormats.get(zone);
  if (!format) {
    format = new Intl.DateTimeFormat('en-US', { timeZone: zone, timeZoneName: 'longOffset' });
    offsetFormats.set(zone, format);
  }
  const name = format.formatToParts(instant).find((part) => part.type === 'timeZoneName')!.value;
  const match = /GMT(?:([+-])(\d\d):(\d\d))?/.exec(name)!;
  return match[1] ? (match[1] === '-' ? -1 : 1) * (Number(match[2]) * 60 + Number(match[3])) : 0;
}

// Two rules read fields differently from cron-parser, so cron-parser is given the fields we mean:
// a day field that begins with "*" restricts nothing (a step there is ignored), where cron-parser
// counts its values; a single weekday with a step runs up to Saturday, where cron-parser runs
// on to 7 (Sunday again).
function asWeMeanIt(expression: string): string {
  const fields = expression.split(' ');
  for (const i of [2, 4]) if (fields[i].startsWith('*')) fields[i] = '*';
  fields[4] = fields[4].replace(/^(\d)\/(\d+)$/, '$1-6/$2');
  return fields.join(' ');
}

type Rule = 'gap' | 'repeat' | 'half-hour' | 'refused' | 'gave-up';

const ruleNames: Record<Rule, string> = {
  gap: 'a wall time skipped by a forward change runs once, at the first instant after the gap (cron-parser moves it by the size of the gap, or drops it)',
  repeat: 'a wall time repeated by a backward change runs once, at its first occurrence (cron-parser runs it again)',
  'half-hour':
    "on Lord Howe's half-hour forward change, cron-parser treats the whole hour as skipped and moves its runs an hour on; we run the wall times that exist",
  refused: 'a day that its months never have: cron-parser refuses the expression, we find no run',
  'gave-up': 'cron-parser stops ("loop limit exceeded") near Lord Howe\'s half-hour change: compared up to there',
};

// The instant is where a forward change ends a gap.
function endsGap(zone: string, instant: number): boolean {
  return offsetOf(zone, instant) > offsetOf(zone, instant - minute);
}

// The instant lies within the size of a forward change after it (where cron-parser puts a run
// whose wall time the change skipped).
function shiftedOverGap(zone: string, instant: number): boolean {
  const jump = offsetOf(zone, instant) - offsetOf(zone, instant - 3 * hour);
  return jump > 0 && offsetOf(zone, instant - jump * minute) < offsetOf(zone, instant);
}

// The instant is less than two hours after a forward change of less than an hour.
function nearHalfHourChange(zone: string, instant: number): boolean {
  const jump = offsetOf(zone, instant) - offsetOf(zone, instant - 2 * hour);
  return jump > 0 && jump < 60;
}

// The instant's wall clock already happened once, before a backward change.
function repeatsWallTime(zone: string, instant: number): boolean {
  const fall = offsetOf(zone, instant - 3 * hour) - offsetOf(zone, instant);
  if (fall <= 0) return false;
  const earlier = instant - fall * minute;
  return earlier + offsetOf(zone, earlier) * minute === instant + offsetOf(zone, instant) * minute;
}

interface Outcome {
  compared: number;
  rules: Rule[];
  unexplained: string[];
}

function compare(expression: string, zone: string, from: number): Outcome {
  const ours = nextCronRuns(expression, zone, from, runsPerCase).map((date) => date.getTime());
  const theirs: number[] = [];
  const rules: Rule[] = [];
  let theirsComplete = true;
  try {
    const runs = CronExpressionParser.parse(asWeMeanIt(expression), { currentDate: new Date(from), tz: zone });
    try {
      while (theirs.length < runsPerCase) theirs.push(runs.next().getTime());
    } catch {
      rules.push('gave-up');
      theirsComplete = false;
    }
  } catch {
    const explained = ours.length === 0;
    return { compared: 0, rules: ['refused'], unexplained: explained ? [] : [`${expression} ${zone}: cron-parser refuses it, we run it`] };
  }
  // Compare up to where both lists reach, inside our eight-year search.
  let horizon = from + 2900 * day;
  if (ours.length === runsPerCase) horizon = Math.min(horizon, ours.at(-1)!);
  if (theirsComplete) horizon = Math.min(horizon, theirs.at(-1)!);
  else horizon = Math.min(horizon, theirs.at(-1) ?? from);
  const ourSet = new Set(ours.filter((t) => t <= horizon));
  const theirSet = new Set(theirs.filter((t) => t <= horizon));
  const unexplained: string[] = [];
  const show = (t: number) => new Date(t).toISOString();
  for (const t of ourSet) {
    if (theirSet.has(t)) continue;
    if (endsGap(zone, t)) rules.push('gap');
    else if (nearHalfHourChange(zone, t)) rules.push('half-hour');
    else unexplained.push(`${expression} ${zone} from ${show(from)}: only we run at ${show(t)}`);
  }
  for (const t of theirSet) {
    if (ourSet.has(t)) continue;
    if (repeatsWallTime(zone, t)) rules.push('repeat');
    else if (nearHalfHourChange(zone, t)) rules.push('half-hour');
    else if (shiftedOverGap(zone, t)) rules.push('gap');
    else unexplained.push(`${expression} ${zone} from ${show(from)}: only cron-parser runs at ${show(t)}`);
  }
  return { compared: ourSet.size, rules, unexplained };
}

describe('next runs against cron-parser', () => {
  it('agree on every instant of a few thousand expressions in five zones, but for the named rules', () => {
    const random = generator(20_260_329);
    const cases: [string, string, number][] = [];
    const zoneNames = Object.keys(zones);
    for (let i = 0; i < 2000; i++) {
      const zone = zoneNames[i % zoneNames.length];
      const changes = zones[zone];
      // Half of the cases start a day and a half before a change of their zone.
      const start =
        changes.length > 0 && random(2) === 0
          ? changes[random(changes.length)] - 36 * hour + random(12 * 60) * minute
          : Date.UTC(2026, 0, 1) + random(730) * day + random(24 * 60) * minute;
      cases.push([randomCron(random), zone, start + random(60) * 1000]);
    }
    // And the plain shapes that users schedule, over every change day.
    const usual = ['0 1 * * *', '30 1 * * *', '0 2 * * *', '45 2 * * *', '*/15 * * * *', '0 * * * *', '30 8 * * 1-5', '0 0 * * *'];
    for (const zone of zoneNames) {
      for (const change of zones[zone]) {
        for (const expression of usual) cases.push([expression, zone, change - day], [expression, zone, change - 90 * minute]);
      }
    }

    let compared = 0;
    const seen = new Map<Rule, number>();
    const unexplained: string[] = [];
    for (const [expression, zone, from] of cases) {
      const outcome = compare(expression, zone, from);
      compared += outcome.compared;
      for (const rule of outcome.rules) seen.set(rule, (seen.get(rule) ?? 0) + 1);
      unexplained.push(...outcome.unexplained);
    }
    expect(unexplained).toEqual([]);
    expect(compared).toBeGreaterThan(12_000);
    // The change days were really exercised: each rule explains some differences.
    for (const rule of ['gap', 'repeat', 'half-hour'] as const) expect(seen.get(rule) ?? 0, ruleNames[rule]).toBeGreaterThan(0);
  }, 180_000);
});
