// The coding agent's benchmarks: the line diff beside the npm diff package, and the linear growth
// of the shell reading and of the tool-call assembly.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    environment: 'node',
    // code-workspace.bench.ts is a script of its own (npm run bench:code-workspace).
    benchmark: { include: ['bench/web/code-*.bench.ts'], exclude: ['bench/web/code-workspace.bench.ts'] },
  },
});
