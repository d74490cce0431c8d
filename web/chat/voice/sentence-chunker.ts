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
    return this.drain(false);
  }

  flush(): string[] {
    return this.drain(true);
  }

  private sentences(): string[] {
    const out: string[] = [];
    for (const { segment } of this.segmenter.segment(this.buffer)) {
      if (out.length > 0 && endsWithAbbreviation(out[out.length - 1])) out[out.length - 1] += segment;
      else out.push(segment);
    }
    return out;
  }

  // Takes complete sentences from the front of the buffer. The buffer is cut into sentences once
  // per pass, not once per sentence taken, so a whole reply pushed at once stays linear; only a
  // first piece that gives text back needs the cut made again.
  private drain(final: boolean): string[] {
    const pieces: string[] = [];
    passes: for (;;) {
      const sentences = this.sentences();
      if (!final) sentences.pop();
      for (let i = 0; i < sentences.length; i++) {
        const candidate = sentences[i];
        const piece = cleanPiece(candidate);
        const candidates = sentences.length - i;
        if (!final && piece.length < this.options.minChars && candidates === 1) break passes;
        this.buffer = this.buffer.slice(candidate.length);
        const gaveBack = piece !== '' && this.emit(piece, pieces);
        if (!final && candidates <= 1) break passes;
        if (gaveBack) continue passes;
      }
      break;
    }
    if (!final) {
      const limit = this.options.forceFlushChars;
      while (this.buffer.length > limit) {
        let cut = limit;
        while (cut > 0 && !/\s/.test(this.buffer[cut])) cut--;
        if (cut === 0) cut = limit;
        const front = cleanPiece(this.buffer.slice(0, cut));
        this.buffer = this.buffer.slice(cut);
        if (front !== '') this.emit(front, pieces);
      }
    }
    return pieces;
  }

  // Until a piece has gone out, a long one is cut after its first comma and the rest goes back
  // to the buffer; answers whether it did.
  private emit(piece: string, pieces: string[]): boolean {
    if (!this.firstEmitted && piece.split(' ').length > FIRST_PIECE_WORDS) {
      const comma = piece.indexOf(', ');
      if (comma > 0 && comma < piece.length - 2) {
        pieces.push(piece.slice(0, comma + 1));
        // The piece was trimmed: a blank keeps its last sentence apart from the text after it.
        this.buffer = `${piece.slice(comma + 2)} ${this.buffer}`;
        this.firstEmitted = true;
        return true;
      }
    }
    pieces.push(piece);
    this.firstEmitted = true;
    return false;
  }
}

// The pieces to speak for a reply, in order; none when it has nothing speakable.
export function speechChunks(replyText: string): string[] {
  const text = prepareSpeechText(replyText);
  if (text === '') return [];
  const chunker = new SentenceChunker();
  return [...chunker.push(text), ...chunker.flush()].filter((piece) => /[\p{L}\p{N}]/u.test(piece));
}
