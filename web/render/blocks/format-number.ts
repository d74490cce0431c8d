// Numbers as a reader in Portugal writes them: a decimal comma, thousands grouped by a no-break
// space from five digits on, and no more decimals than asked for (none added). Written by hand:
// the page's first number formatter loads its locale data, a pause of several frames just as the
// first block of a reply appears.
const groupSeparator = '\u00a0';

// The digits of a non-negative finite number without an exponent, as its shortest form reads.
function plainDigits(value: number): string {
  const text = String(value);
  const e = text.indexOf('e');
  if (e === -1) return text;
  const mantissa = text.slice(0, e);
  const digits = mantissa.replace('.', '');
  const dot = mantissa.indexOf('.');
  const point = (dot === -1 ? mantissa.length : dot) + Number(text.slice(e + 1));
  if (point <= 0) return `0.${'0'.repeat(-point)}${digits}`;
  if (point >= digits.length) return digits + '0'.repeat(point - digits.length);
  return `${digits.slice(0, point)}.${digits.slice(point)}`;
}

// Adds one to a string of decimal digits.
function increment(digits: string): string {
  let i = digits.length - 1;
  while (i >= 0 && digits[i] === '9') i--;
  if (i < 0) return `1${'0'.repeat(digits.length)}`;
  return digits.slice(0, i) + String(Number(digits[i]) + 1) + '0'.repeat(digits.length - i - 1);
}

function grouped(whole: string): string {
  if (whole.length < 5) return whole;
  const head = whole.length % 3 || 3;
  const groups = [whole.slice(0, head)];
  for (let at = head; at < whole.length; at += 3) groups.push(whole.slice(at, at + 3));
  return groups.join(groupSeparator);
}

export function formatNumber(value: number, decimals = 2): string {
  if (!Number.isFinite(value)) return String(value);
  const [whole, fraction = ''] = plainDigits(Math.abs(value)).split('.');
  let kept = whole + fraction.slice(0, decimals);
  // Halves go away from zero, on the number as it reads (1.005 gives 1.01).
  if (fraction.length > decimals && fraction[decimals] >= '5') kept = increment(kept);
  const places = Math.min(decimals, fraction.length);
  const integer = kept.slice(0, kept.length - places).replace(/^0+(?=\d)/, '') || '0';
  const decimal = kept.slice(kept.length - places).replace(/0+$/, '');
  const zero = /^0*$/.test(integer + decimal);
  return `${value < 0 && !zero ? '-' : ''}${grouped(integer)}${decimal ? `,${decimal}` : ''}`;
}
