// The text of a reply as its pieces arrive. Pieces wait in a list and are joined a batch at a
// time, so what is held grows with the text, not with the number of pieces (a reply can come as
// millions of one-character events), and each character is copied a bounded number of times.
const batchPieces = 1024;

export class StreamedText {
  private text: string;
  // Pieces not yet joined.
  private loose: string[] = [];
  // The text as last taken for the screen, and the batches joined after it.
  private written: string;
  private since: string[] = [];
  length: number;

  constructor(start = '') {
    this.text = start;
    this.written = start;
    this.length = start.length;
  }

  add(piece: string): void {
    if (piece === '') return;
    this.loose.push(piece);
    this.length += piece.length;
    if (this.loose.length === batchPieces) this.join();
  }

  get value(): string {
    this.join();
    return this.text;
  }

  get writtenLength(): number {
    return this.written.length;
  }

  // The whole text, from now on the base that `holds` reads against.
  takeForScreen(): string {
    this.written = this.value;
    this.since = [];
    return this.written;
  }

  // Whether `candidate` is exactly the text so far, read against the text last taken and the
  // batches after it: the text itself is never joined into one string for the test.
  holds(candidate: string): boolean {
    this.join();
    if (candidate.length !== this.length || !candidate.startsWith(this.written)) return false;
    let at = this.written.length;
    for (const batch of this.since) {
      if (!candidate.startsWith(batch, at)) return false;
      at += batch.length;
    }
    return true;
  }

  private join(): void {
    if (this.loose.length === 0) return;
    const batch = this.loose.length === 1 ? this.loose[0] : this.loose.join('');
    this.loose = [];
    this.since.push(batch);
    this.text += batch;
  }
}
