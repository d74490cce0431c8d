// Card numbers and IBANs never reach the model: every text the agent hands over passes here.
//
// A run is tried from each place where one may begin, and of the ends it may have, the longest
// that passes its check is replaced. Taking only the longest run would let a card followed by
// " 12/27", or an IBAN followed by a short word, through unchanged. Each start looks at a bounded
// stretch with running checksums, so the whole pass is linear in the text.

export const cardPlaceholder = '[número de cartão removido]';
export const ibanPlaceholder = '[IBAN removido]';

const isDigit = (code: number) => code >= 48 && code <= 57;
const isLetter = (code: number) => (code | 32) >= 97 && (code | 32) <= 122;
const isWordChar = (code: number) => isDigit(code) || isLetter(code) || code === 95;
const BLANK = 32;
const HYPHEN = 45;

const luhnDouble = (digit: number) => (digit > 4 ? digit * 2 - 9 : digit * 2);

// Where a run that begins at `start` may end and still be replaced, or -1.
type RunEnd = (text: string, start: number) => number;

// 13 to 19 digits, each after the first optionally preceded by one blank or hyphen, not touching
// another digit on either side; the digits begin with 2 to 6 and pass the Luhn check (ISO/IEC 7812).
const cardEnd: RunEnd = (text, start) => {
  if (!isDigit(text.charCodeAt(start)) || (start > 0 && isDigit(text.charCodeAt(start - 1)))) return -1;
  const first = text.charCodeAt(start) - 48;
  if (first < 2 || first > 6) return -1;
  // Luhn sums of the digits so far, with the last one single (plain) or doubled (shifted).
  let plain = first;
  let shifted = luhnDouble(first);
  let count = 1;
  let found = -1;
  for (let i = start + 1; count < 19 && i < text.length; ) {
    let code = text.charCodeAt(i);
    if ((code === BLANK || code === HYPHEN) && isDigit(text.charCodeAt(i + 1))) code = text.charCodeAt(++i);
    if (!isDigit(code)) break;
    const digit = code - 48;
    const before = plain;
    plain = digit + shifted;
    shifted = luhnDouble(digit) + before;
    count++;
    i++;
    if (count >= 13 && !isDigit(text.charCodeAt(i)) && plain % 10 === 0) found = i;
  }
  return found;
};

const ibanValue = (code: number) => (isDigit(code) ? code - 48 : (code | 32) - 87);
const mod97 = (remainder: number, value: number) => (value > 9 ? remainder * 100 + value : remainder * 10 + value) % 97;

// At the start of a word, two letters and two digits, then 11 to 30 letters or digits, each
// optionally preceded by one blank, ending at the end of a word; moved and read as digits per
// ISO 13616, the number is 1 modulo 97.
const ibanEnd: RunEnd = (text, start) => {
  if (!isLetter(text.charCodeAt(start)) || (start > 0 && isWordChar(text.charCodeAt(start - 1)))) return -1;
  const [a, b, c, d] = [start, start + 1, start + 2, start + 3].map((k) => text.charCodeAt(k));
  if (!isLetter(b) || !isDigit(c) || !isDigit(d)) return -1;
  const moved = [a, b, c, d].map(ibanValue);
  let remainder = 0;
  let count = 0;
  let found = -1;
  for (let i = start + 4; count < 30 && i < text.length; ) {
    let code = text.charCodeAt(i);
    if (code === BLANK) code = text.charCodeAt(++i);
    if (!isDigit(code) && !isLetter(code)) break;
    remainder = mod97(remainder, ibanValue(code));
    count++;
    i++;
    if (count >= 11 && !isWordChar(text.charCodeAt(i))) {
      const checked = mod97(mod97(mod97(mod97(remainder, moved[0]), moved[1]), moved[2]), moved[3]);
      if (checked === 1) found = i;
    }
  }
  return found;
};

function replaceRuns(text: string, runEnd: RunEnd, placeholder: string): string {
  let out = '';
  let kept = 0;
  for (let i = 0; i < text.length; i++) {
    const end = runEnd(text, i);
    if (end < 0) continue;
    out += text.slice(kept, i) + placeholder;
    kept = end;
    i = end - 1;
  }
  return kept === 0 ? text : out + text.slice(kept);
}

export function redactPaymentData(text: string): string {
  return replaceRuns(replaceRuns(text, cardEnd, cardPlaceholder), ibanEnd, ibanPlaceholder);
}

export function carriesPaymentData(text: string): boolean {
  return redactPaymentData(text) !== text;
}
