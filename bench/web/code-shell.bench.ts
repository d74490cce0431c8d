// Reading adversarial shell commands grows linearly: compare each size N with 2N.
import { bench, describe } from 'vitest';
import { shellGuard } from '../../web/code/permissions/shell-guard';
import { commandKey, isReadOnlyCommand, splitShellCommand } from '../../web/code/permissions/shell-command';

const root = '/home/ana/projeto';
const quoted = (n: number) => `echo "${'a \\" $x '.repeat(n)}" '${"b ' ".repeat(n)}'`;
const segments = (n: number) => Array.from({ length: n }, (_, k) => (k % 3 === 0 ? `cd src${k}` : k % 3 === 1 ? `rm -rf build${k}` : `ls -la | grep x${k}`)).join(' && ');

function read(command: string): void {
  splitShellCommand(command);
  isReadOnlyCommand(command);
  commandKey(command);
  shellGuard(command, root);
}

for (const [name, make] of [
  ['long quoted strings', quoted],
  ['many segments', segments],
] as const) {
  describe(name, () => {
    const n = make(1_000);
    const twice = make(2_000);
    bench('N = 1,000', () => read(n));
    bench('2N = 2,000', () => read(twice));
  });
}
