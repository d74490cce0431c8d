// The https addresses a task's text names: the first is where the task starts, the rest are
// further sites it may visit.
const httpsAddress = /https:\/\/[^\s<>"']+/g;
const trailing = /[.,;!?)\]]+$/;

export function taskAddresses(text: string): string[] {
  return [...text.matchAll(httpsAddress)].map(([found]) => found.replace(trailing, '')).filter((address) => address !== 'https://');
}
