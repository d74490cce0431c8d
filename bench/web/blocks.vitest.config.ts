// The generative blocks' benchmarks: the formula language against an npm expression evaluator.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    environment: 'node',
    benchmark: { include: ['bench/web/formula.bench.ts'] },
  },
});
