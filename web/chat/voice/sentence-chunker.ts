// Cuts speakable text into sentence-sized pieces as it arrives. A piece waits until its sentence
// is complete; the first piece is kept short so that the voice starts soon.
import { prepareSpeechText } from './speech-text';

export interface ChunkerOptions {
  forceFlushChars: number;
  minChars: number;
  locale: string;
}

const defaults: ChunkerOptions = { forceFlushChars: 200, minChars: 30, locale: 'pt' };

// A full stop after one of these does not end the sentence.
const abbreviations = new Set(
  'sr sra srs sras dr dra drs dras prof profa eng enga ex exmo exma exmos exmas p pp pág pag art arts fig figs vol cap séc sec ed av n núm obs ref tel lda est trav'.split(
    ' ',
  ),
);

const FIRST_PIECE_WORDS = 15;

export function cleanPiece(text: string): string {
  return text
    .replaceAll('**', '')
    .replace(/[*_`#]/g, '')
    .replace(/\s+/g, ' ')
    .trim();
}

function endsWithAbbreviation(sentence: string): boolean {
  const match = /(\S+)\.\s*$/.exec(sentence);
  if (!match) return false;
  return abbreviations.has(match[1].toLowerCase().replace(/^[^\p{L}\p{N}_]+/u, ''));
}

export class SentenceChunker {
  private buffer = '';
  private firstEmitted = false;
  private readonly options: ChunkerOptions;
  private readonly segmenter: Intl.Segmenter;

  constructor(options: Partial<ChunkerOptions> = {}) {
    this.options = { ...defaults, ...options };
    this.segmenter = new Intl.Segmenter(this.options.locale, { granularity: 'sentence' });
  }

  push(text: string): string[] {
    this.buffer += text;
    return [...this.drain(false)];
  }

  flush(): string[] {
    return [...this.drain(true)];
  }

  // The pieces of a whole text, cut only as far as they are taken: the first is ready long
  // before a long reply has been cut through. The same pieces as a push and a flush.
  *pieces(text: string): Generator<string> {
    this.buffer += text;
    yield* this.drain(false);
    yield* this.drain(true);
  }

  // The text's sentences one at a time, a sentence ending in an abbreviation joined to the next.
  private *sentences(text: string): Generator<string> {
    let sentence: string | null = null;
    for (const { segment } of this.segmenter.segment(text)) {
      if (sentence === null) sentence = segment;
      else if (endsWithAbbreviation(sentence)) sentence += segment;
      else {
        yield sentence;
        sentence = segment;
      }
    }
    if (sentence !== null) yield sentence;
  }

  // Takes complete sentences from the front of the buffer. Each pass cuts the buffer as it goes,
  // looking at most two sentences ahead, so a whole reply is linear and its first piece comes at
  // once; only a first piece that gives text back starts a new pass.
  private *drain(final: boolean): Generator<string> {
    passes: for (;;) {
      const sentences = this.sentences(this.buffer);
      const ahead: string[] = [];
      for (;;) {
        while (ahead.length < (final ? 1 : 3)) {
          const next = sentences.next();
          if (next.done) break;
          ahead.push(next.value);
        }
        // Unless final, the last sentence may still grow: it is never a candidate.
        if (ahead.length === (final ? 0 : 1) || ahead.length === 0) break passes;
        const candidate = ahead.shift()!;
        const onlyCandidate = !final && ahead.length === 1;
        const piece = cleanPiece(candidate);
        if (onlyCandidate && piece.length < this.options.minChars) break passes;
        this.buffer = this.buffer.slice(candidate.length);
        const gaveBack = piece !== '' ? yield* this.emit(piece) : false;
        if (onlyCandidate) break passes;
        if (gaveBack) continue passes;
      }
    }
    if (!final) {
      const limit = this.options.forceFlushChars;
      while (this.buffer.length > limit) {
        let cut = limit;
        while (cut > 0 && !/\s/.test(this.buffer[cut])) cut--;
        if (cut === 0) cut = limit;
        const front = cleanPiece(this.buffer.slice(0, cut));
        this.buffer = this.buffer.slice(cut);
        if (front !== '') yield* this.emit(front);
      }
    }
  }

  // Until a piece has gone out, a long one is cut after its first comma and the rest goes back
  // to the buffer; answers whether it did.
  private *emit(piece: string): Generator<string, boolean> {
    if (!this.firstEmitted && piece.split(' ').length > FIRST_PIECE_WORDS) {
      const comma = piece.indexOf(', ');
      if (comma > 0 && comma < piece.length - 2) {
        // The piece was trimmed: a blank keeps its last sentence apart from the text after it.
        this.buffer = `${piece.slice(comma + 2)} ${this.buffer}`;
        this.firstEmitted = true;
        yield piece.slice(0, comma + 1);
        return true;
      }
    }
    this.firstEmitted = true;
    yield piece;
    return false;
  }
}

// The pieces to speak for a reply, in order, cut as they are taken; none when it has nothing
// speakable.
export function* speechPieces(replyText: string): Generator<string> {
  const text = prepareSpeechText(replyText);
  if (text === '') return;
  for (const piece of new SentenceChunker().pieces(text)) if (/[\p{L}\p{N}]/u.test(piece)) yield piece;
}

export function speechChunks(replyText: string): string[] {
  return [...speechPieces(replyText)];
}
