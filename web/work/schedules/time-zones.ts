// Wall clocks of IANA time zones through the platform's date formatting, and the way back from a
// wall-clock time to an instant across summer-time gaps and overlaps.

export const defaultTimeZone = 'Europe/Lisbon';

const minuteMs = 60_000;
const hourMs = 60 * minuteMs;

// Formatters by zone, made once and kept: building one costs far more than using it.
function formatterCache(locale: string, options: Intl.DateTimeFormatOptions): (zone: string) => Intl.DateTimeFormat {
  const kept = new Map<string, Intl.DateTimeFormat>();
  return (zone) => {
    let formatter = kept.get(zone);
    if (!formatter) {
      formatter = new Intl.DateTimeFormat(locale, { ...options, timeZone: zone });
      kept.set(zone, formatter);
    }
    return formatter;
  };
}

const wallFormatter = formatterCache('en-US', {
  hourCycle: 'h23',
  year: 'numeric',
  month: 'numeric',
  day: 'numeric',
  hour: 'numeric',
  minute: 'numeric',
});

export function isValidTimeZone(zone: unknown): zone is string {
  if (typeof zone !== 'string' || zone === '' || zone.length > 64) return false;
  try {
    wallFormatter(zone);
    return true;
  } catch {
    return false;
  }
}

// The wall clock of an instant in a zone, to the minute, read as if it were UTC (milliseconds).
export function wallClock(zone: string, instant: number): number {
  // "M/D/YYYY, HH:MM" in this locale and these options; parsed by position, which costs far less
  // than asking for the parts.
  const text = wallFormatter(zone).format(instant);
  let i = 0;
  const next = (): number => {
    let n = 0;
    let code = text.charCodeAt(i);
    while (code < 48 || code > 57) code = text.charCodeAt(++i);
    while (code >= 48 && code <= 57) {
      n = n * 10 + code - 48;
      code = text.charCodeAt(++i);
    }
    return n;
  };
  const month = next();
  const day = next();
  const year = next();
  const hour = next();
  const minute = next();
  return Date.UTC(year, month - 1, day, hour, minute);
}

function offsetAt(zone: string, instant: number): number {
  return wallClock(zone, instant) - Math.floor(instant / minuteMs) * minuteMs;
}

// The instant of a wall-clock time (given read as UTC, whole minutes) in a zone. In a repeated
// hour the first occurrence; in a skipped one the first instant after the gap.
export function zonedInstantOfWall(zone: string, wall: number): number {
  const early = wall - offsetAt(zone, wall - 14 * hourMs);
  const late = wall - offsetAt(zone, wall + 14 * hourMs);
  const first = Math.min(early, late);
  const last = Math.max(early, late);
  if (wallClock(zone, first) === wall) return first;
  if (last !== first && wallClock(zone, last) === wall) return last;
  // The wall time does not exist: halve towards the first minute whose wall clock is past it.
  let low = first;
  let high = wallClock(zone, last) > wall ? last : first + 4 * hourMs;
  while (high - low > minuteMs) {
    const middle = low + Math.floor((high - low) / 2 / minuteMs) * minuteMs;
    if (wallClock(zone, middle) > wall) high = middle;
    else low = middle;
  }
  return high;
}

export function zonedInstant(zone: string, year: number, month: number, day: number, hour: number, minute: number): number {
  return zonedInstantOfWall(zone, Date.UTC(year, month - 1, day, hour, minute));
}

const displayFormatter = formatterCache('pt-PT', {
  weekday: 'short',
  day: '2-digit',
  month: '2-digit',
  hour: '2-digit',
  minute: '2-digit',
});

// A time as the schedules show it: short weekday, day and month, hour and minute, in the zone.
// A zone that this platform does not know is shown in Lisbon's time rather than breaking the view;
// a time that cannot be read shows as nothing.
export function formatInZone(time: Date | number | string, zone: string = defaultTimeZone): string {
  const instant = new Date(time).getTime();
  if (!Number.isFinite(instant)) return '';
  return displayFormatter(isValidTimeZone(zone) ? zone : defaultTimeZone).format(instant);
}

const offeredZones = [
  'Europe/Lisbon',
  'Atlantic/Madeira',
  'Atlantic/Azores',
  'Europe/London',
  'Europe/Madrid',
  'Europe/Paris',
  'America/Sao_Paulo',
  'UTC',
];

function computerZone(): string | undefined {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone;
  } catch {
    return undefined;
  }
}

// The zones the schedule form offers: a fixed list, this computer's zone, and the zone the
// schedule already has, each once.
export function scheduleTimeZones(current?: string): string[] {
  const zones = [...offeredZones];
  const own = computerZone();
  if (isValidTimeZone(own) && !zones.includes(own)) zones.push(own);
  if (current && !zones.includes(current)) zones.push(current);
  return zones;
}
