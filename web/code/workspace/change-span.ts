// A change to a large file keeps only the part that changed, with three lines of context around
// it: its row stays small enough for the session's record, and its diff is drawn from that part
// alone. The whole texts are made again from the file as it is when the change is undone.
import { sharedLines } from '../diff/shared-lines';
import type { ChangeItem } from './thread-items';

// A change whose two texts together are longer keeps only its changed part.
export const wholeTextLimit = 200_000;
const contextLines = 3;

export async function textDigest(text: string): Promise<string> {
  const bytes = new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text)));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

export type ChangeTexts = Pick<ChangeItem, 'antes' | 'depois' | 'span'>;

// What a change row keeps of the file's text before and after a change.
export async function changeTexts(antes: string, depois: string): Promise<ChangeTexts> {
  if (antes.length + depois.length <= wholeTextLimit) return { antes, depois };
  const { head, headLines, tail } = sharedLines(antes, depois, contextLines);
  return {
    antes: antes.slice(head, antes.length - tail),
    depois: depois.slice(head, depois.length - tail),
    span: { line: headLines, head, tail, digest: await textDigest(depois) },
  };
}

// Whether the file holds the text before the change; of a large file only the changed part is
// known, and a file that holds it where it was was never written by the change.
export function holdsTextBefore(row: ChangeTexts, current: string): boolean {
  if (!row.span) return current === row.antes;
  const { head, tail } = row.span;
  return current.length === head + row.antes.length + tail && current.startsWith(row.antes, head);
}

// The whole texts before and after the change, when the file (`current`) still holds the text
// after it; else null.
export async function wholeTexts(row: ChangeTexts, current: string): Promise<{ before: string; after: string } | null> {
  if (!row.span) return current === row.depois ? { before: row.antes, after: row.depois } : null;
  const { head, tail, digest } = row.span;
  if (current.length !== head + row.depois.length + tail || !current.startsWith(row.depois, head)) return null;
  if ((await textDigest(current)) !== digest) return null;
  return { before: current.slice(0, head) + row.antes + current.slice(current.length - tail), after: current };
}
