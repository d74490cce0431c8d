// Reading adversarial shell commands grows linearly: compare each size N with 2N. Past the
// grammar's reading limit a command is only skimmed for the guard; within it, bash's grammar reads it.
import { bench, describe } from 'vitest';
import { shellGuard } from '../../web/code/permissions/shell-guard';
import { commandKey, isReadOnlyCommand, splitShellCommand } from '../../web/code/permissions/shell-command';
import { loadShellGrammar } from '../../web/code/shell/grammar';

// Without the grammar every command reads as unknown at once, which would measure nothing.
await loadShellGrammar();

const root = '/home/ana/projeto';
const quoted = (n: number) => `echo "${'a \\" $x '.repeat(n)}" '${"b ' ".repeat(n)}'`;
const segments = (n: number) => Array.from({ length: n }, (_, k) => (k % 3 === 0 ? `cd src${k}` : k % 3 === 1 ? `rm -rf build${k}` : `ls -la | grep x${k}`)).join(' && ');

// The readers keep their last answer; a trailing blank on every other call reads afresh.
let flip = false;
function read(whole: string): void {
  flip = !flip;
  const command = flip ? `${whole} ` : whole;
  splitShellCommand(command);
  isReadOnlyCommand(command);
  commandKey(command);
  shellGuard(command, root);
}

for (const [name, make, n] of [
  ['long quoted strings', quoted, 1_000],
  ['many segments', segments, 1_000],
  ['quoted strings within the reading limit', quoted, 30],
  ['segments within the reading limit', segments, 18],
] as const) {
  describe(name, () => {
    const once = make(n);
    const twice = make(2 * n);
    bench(`N = ${n}`, () => read(once));
    bench(`2N = ${2 * n}`, () => read(twice));
  });
}
