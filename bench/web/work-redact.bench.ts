// The redaction of payment data grows linearly with the text, even on adversarial input: runs of
// digits and separators that almost make a card number, and words that almost make an IBAN.
// Prints the time for N and 2N characters (the fastest of seven runs, the least disturbed by other
// work on the machine) and their ratio, whose target is at most 2.5, with the range over the runs.
import { redactPaymentData } from '../../web/work/local/redact';

const shapes: Record<string, string> = {
  'digit runs with blanks': '4111 1111 1111 1112 ',
  'digits and hyphens, never ending': '5-5-0-0-0-0-0-0-0-0-0-0-0-0-0-5-',
  'one long digit run': '4',
  'almost-IBAN words': 'GB82 WEST 1234 5698 7654 33 ab12 ',
};

function text(shape: string, length: number): string {
  return shape.repeat(Math.ceil(length / shape.length)).slice(0, length);
}

function timePerCall(input: string): number {
  let reps = 1;
  for (;;) {
    const start = performance.now();
    for (let k = 0; k < reps; k++) redactPaymentData(input);
    const elapsed = performance.now() - start;
    if (elapsed > 200) return elapsed / reps;
    reps *= 2;
  }
}

const median = (values: number[]) => [...values].sort((x, y) => x - y)[Math.floor(values.length / 2)];
const fmt = (ms: number) => `${(ms * 1000).toFixed(0)} µs`;
const n = 7000;
for (const [name, shape] of Object.entries(shapes)) {
  timePerCall(text(shape, 2 * n));
  const times: [number, number][] = [];
  for (let run = 0; run < 7; run++) times.push([timePerCall(text(shape, n)), timePerCall(text(shape, 2 * n))]);
  const ratios = times.map(([one, two]) => two / one);
  const [one, two] = [Math.min(...times.map((t) => t[0])), Math.min(...times.map((t) => t[1]))];
  console.log(`${name}: ${fmt(one)} at ${n}, ${fmt(two)} at ${2 * n}; 2N/N ${(two / one).toFixed(2)} (runs: median ${median(ratios).toFixed(2)}, ${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)})`);
}
