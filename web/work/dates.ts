// Short dates of the work views, as Portuguese (Portugal) writes them: "5 mar.".
const dayNumber = new Intl.DateTimeFormat('pt-PT', { day: 'numeric' });
const shortMonth = new Intl.DateTimeFormat('pt-PT', { month: 'short' });

// The day number and the abbreviated month name; nothing for a time that cannot be read.
export function dayAndMonth(time: string | number | null | undefined): string {
  const at = typeof time === 'number' ? time : time ? Date.parse(time) : NaN;
  return Number.isFinite(at) ? `${dayNumber.format(at)} ${shortMonth.format(at)}` : '';
}
