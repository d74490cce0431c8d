// The block split of a text that grows at its end, kept between renders: blocks decided by whole
// lines only are settled and never split again; each new text is split from the first block that
// could still change. Settled blocks are kept in groups of fixed size whose arrays never change,
// so a renderer memoised on the group skips all of them at once.
import { splitLines, type BlockRecord } from './blocks';

export const groupSize = 32;

export class BlockSplitter {
  private text = '';
  private streaming = false;
  // The settled blocks, where the text after them starts, and how much of the text decided them
  // (the lines they span and the lines read past them).
  private settled: BlockRecord[] = [];
  private settledChars = 0;
  private decidedChars = 0;
  private frozen: BlockRecord[][] = [];
  private groups: BlockRecord[][] = [];

  // The blocks of `text` in groups of `groupSize` (the last one possibly shorter).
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
      for (let b = 0; b < settling; b++) this.settled.push(placed[b].record);
      while (this.settled.length >= (this.frozen.length + 1) * groupSize) {
        const start = this.frozen.length * groupSize;
        this.frozen.push(this.settled.slice(start, start + groupSize));
      }
    }

    const loose = this.settled.slice(this.frozen.length * groupSize);
    for (let b = settling; b < placed.length; b++) loose.push(placed[b].record);
    this.groups = [...this.frozen];
    for (let start = 0; start < loose.length; start += groupSize) this.groups.push(loose.slice(start, start + groupSize));
    return this.groups;
  }

  // Whether `text` keeps every settled line of the text split before.
  private continues(text: string): boolean {
    if (this.decidedChars === 0) return true;
    // Compared as slices: an equality test of two strings is faster than `startsWith`.
    return text.slice(0, this.decidedChars) === this.text.slice(0, this.decidedChars);
  }

  private forget(): void {
    this.settled = [];
    this.settledChars = 0;
    this.decidedChars = 0;
    this.frozen = [];
  }
}
