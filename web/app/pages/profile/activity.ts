// The activity record of the profile page and the figures drawn from it.

export interface ActivityDay {
  date: string;
  inputTokens: number;
  outputTokens: number;
  requests: number;
}

export interface ActivityRecord {
  name: string;
  timeZone: string;
  days: ActivityDay[];
  totals: { tokens: number; conversations: number; requests: number; inputTokens: number; outputTokens: number };
  peakDayTokens: number;
  currentStreak: number;
  longestStreak: number;
  activeDays: number;
  models: { name: string; tokens: number; requests: number }[];
  [field: string]: unknown;
}

export interface Week {
  date: string;
  tokens: number;
}

export const dayTotal = (day: ActivityDay): number => day.inputTokens + day.outputTokens;

// 0 without tokens; else a quarter step of the busiest day, from 1 to 4.
export function dayLevel(total: number, largest: number): number {
  if (total <= 0) return 0;
  return Math.min(4, Math.max(1, Math.ceil((total / Math.max(largest, 1)) * 4)));
}

// Seven days each from the start; the last week may be shorter.
export function weeksOf(days: readonly ActivityDay[]): Week[] {
  const weeks: Week[] = [];
  for (let i = 0; i < days.length; i += 7) {
    const slice = days.slice(i, i + 7);
    weeks.push({ date: slice[0].date, tokens: slice.reduce((sum, day) => sum + dayTotal(day), 0) });
  }
  return weeks;
}

export function cumulative(weeks: readonly Week[]): Week[] {
  let sum = 0;
  return weeks.map((week) => ({ date: week.date, tokens: (sum += week.tokens) }));
}

// A bar's height in percent of the largest, never below 3 %.
export function barHeight(tokens: number, largest: number): number {
  return Math.max(3, (tokens / Math.max(largest, 1)) * 100);
}

// Where an arrow key moves in the calendar: up and down one day, left and right a week.
export function movedDay(index: number, key: string, count: number): number | null {
  const step = { ArrowUp: -1, ArrowDown: 1, ArrowLeft: -7, ArrowRight: 7 }[key];
  if (step === undefined) return null;
  return Math.min(count - 1, Math.max(0, index + step));
}

const full = new Intl.NumberFormat('pt-PT');
const compact = new Intl.NumberFormat('pt-PT', { notation: 'compact', maximumFractionDigits: 1 });

export const fullNumber = (n: number): string => full.format(n);
export const compactNumber = (n: number): string => compact.format(n);

// A calendar date read at noon UTC, so no time zone moves it to another day.
export function dateAtNoon(date: string): Date {
  return new Date(`${date}T12:00:00Z`);
}

export function monthAndYear(date: string): string {
  return dateAtNoon(date).toLocaleDateString('pt-PT', { month: 'short', year: 'numeric', timeZone: 'UTC' });
}

export function dayText(date: string): string {
  return dateAtNoon(date).toLocaleDateString('pt-PT', { day: 'numeric', month: 'short', year: 'numeric', timeZone: 'UTC' });
}

// Initials of the pieces that hold a letter; "?" when none does.
export function profileInitials(name: string): string {
  const letters = name
    .split(/[\s@.]+/u)
    .filter((piece) => /\p{L}/u.test(piece))
    .slice(0, 2)
    .map((piece) => piece[0].toUpperCase());
  return letters.join('') || '?';
}
