function seconds(value: string): number {
  const text = value.trim();
  const number = parseFloat(text);
  if (!Number.isFinite(number)) return 0;
  return text.endsWith('ms') ? number / 1000 : number;
}

// The longest duration + delay over an element's transitions, in milliseconds. CSS repeats the
// shorter of the two lists to match the longer one.
export function exitTransitionMs(element: Element): number {
  const style = getComputedStyle(element);
  const durations = style.transitionDuration.split(',').map(seconds);
  const delays = style.transitionDelay.split(',').map(seconds);
  const count = Math.max(durations.length, delays.length);
  let longest = 0;
  for (let i = 0; i < count; i++) {
    longest = Math.max(longest, durations[i % durations.length] + delays[i % delays.length]);
  }
  return Math.max(0, longest * 1000);
}
