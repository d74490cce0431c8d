// The block split of a text that grows at its end, kept between renders: blocks decided by whole
// lines only are settled and never split again; each new text is split from the first block that
// could still change. Settled blocks are kept in groups whose arrays never change once full, so a
// renderer memoised on the group skips all of them at once.
import { blockKind, splitLines, type BlockRecord } from './blocks';

export const groupSize = 32;

// A group holds at least `groupSize` blocks and ends before a block with no space above it of its
// own (a paragraph, a list or a quote): a later group is a box of its own, and the space between
// two blocks is the larger of their margins only while they share a box. With no such block in
// sight, a group ends anyway at four times the size.
const flushKinds = new Set(['paragraph', 'list', 'quote']);

function startsGroup(group: BlockRecord[], next: BlockRecord): boolean {
  return group.length >= groupSize && (flushKinds.has(blockKind(next)) || group.length >= groupSize * 4);
}

export class BlockSplitter {
  private text = '';
  private streaming = false;
  // Where the text after the settled blocks starts, and how much of the text decided them (the
  // lines they span and the lines read past them).
  private settledChars = 0;
  private decidedChars = 0;
  // The full groups of settled blocks, and the settled blocks after them.
  private frozen: BlockRecord[][] = [];
  private open: BlockRecord[] = [];
  private groups: BlockRecord[][] = [];

  // The blocks of `text` in groups: every group but the last holds at least `groupSize` blocks.
  split(text: string, streaming: boolean): BlockRecord[][] {
    if (text === this.text && streaming === this.streaming && this.groups.length > 0) return this.groups;
    if (!this.continues(text)) this.forget();
    this.text = text;
    this.streaming = streaming;

    const tail = this.settledChars === 0 ? text : text.slice(this.settledChars);
    const lines = tail.split('\n');
    const placed = splitLines(lines, streaming);
    let settling = 0;
    while (settling < placed.length && placed[settling].reach < lines.length - 1) settling++;
    if (settling > 0) {
      const { end, reach } = placed[settling - 1];
      let chars = this.settledChars;
      for (let line = 0; line <= reach; line++) {
        if (line === end) this.settledChars = chars;
        chars += lines[line].length + 1;
      }
      this.decidedChars = chars;
      for (let b = 0; b < settling; b++) {
        const record = placed[b].record;
        if (startsGroup(this.open, record)) {
          this.frozen.push(this.open);
          this.open = [];
        }
        this.open.push(record);
      }
    }

    // The blocks still open at the end join the last group: a block being written can change kind
    // with each piece ("$" a paragraph, then "$$" display maths), and were it to start a box by its
    // kind, it would move between boxes, built again each time, until it settled.
    this.groups = [...this.frozen];
    const last = [...this.open];
    for (let b = settling; b < placed.length; b++) last.push(placed[b].record);
    if (last.length > 0) this.groups.push(last);
    return this.groups;
  }

  // Whether `text` keeps every settled line of the text split before.
  private continues(text: string): boolean {
    if (this.decidedChars === 0) return true;
    // Compared as slices: an equality test of two strings is faster than `startsWith`.
    return text.slice(0, this.decidedChars) === this.text.slice(0, this.decidedChars);
  }

  private forget(): void {
    this.settledChars = 0;
    this.decidedChars = 0;
    this.frozen = [];
    this.open = [];
  }
}
