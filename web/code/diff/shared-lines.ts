// The whole lines two texts share at their start and at their end, found by comparing characters
// a large slice at a time: a small change in a large file costs one pass at memory speed, and no
// line of the shared parts is ever cut out or compared on its own.

export interface SharedLines {
  // Characters of the shared lines at the start, and how many lines they are.
  head: number;
  headLines: number;
  // Characters of the shared lines at the end, never reaching into the line where the texts first
  // differ.
  tail: number;
}

const slice = 65_536;

function prefixLength(a: string, b: string): number {
  const limit = Math.min(a.length, b.length);
  let at = 0;
  while (at + slice <= limit && a.startsWith(b.slice(at, at + slice), at)) at += slice;
  while (at < limit && a.charCodeAt(at) === b.charCodeAt(at)) at++;
  return at;
}

function suffixLength(a: string, b: string, limit: number): number {
  let length = 0;
  while (length + slice <= limit && a.endsWith(b.slice(b.length - length - slice, b.length - length), a.length - length)) length += slice;
  while (length < limit && a.charCodeAt(a.length - 1 - length) === b.charCodeAt(b.length - 1 - length)) length++;
  return length;
}

// Where the line holding `at` begins.
const lineStart = (text: string, at: number) => (at <= 0 ? 0 : text.lastIndexOf('\n', at - 1) + 1);

function countLines(text: string, end: number): number {
  let count = 0;
  for (let at = text.indexOf('\n'); at !== -1 && at < end; at = text.indexOf('\n', at + 1)) count++;
  return count;
}

// The shared lines, less `keep` lines on each side, which stay with the part that differs (the
// context a diff shows around a change). Cut at these, each text's lines are the shared head's,
// those of its middle and the shared tail's, exactly as splitting the whole text gives them.
export function sharedLines(before: string, after: string, keep = 0): SharedLines {
  const first = prefixLength(before, after);
  let head = lineStart(before, first);
  for (let k = 0; k < keep && head > 0; k++) head = lineStart(before, head - 1);
  // The tail starts past the first difference, after a line break the two texts share.
  const shared = suffixLength(before, after, Math.min(before.length, after.length) - first);
  let breakAt = shared === 0 ? -1 : before.indexOf('\n', before.length - shared);
  for (let k = 0; k < keep && breakAt !== -1; k++) breakAt = before.indexOf('\n', breakAt + 1);
  const tail = breakAt === -1 ? 0 : before.length - breakAt - 1;
  return { head, headLines: countLines(before, head), tail };
}
