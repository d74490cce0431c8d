// The chat's benchmarks: rendering a long reply, side by side with the usual npm stack.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    environment: 'node',
    benchmark: { include: ['bench/web/markdown.bench.tsx'] },
  },
});
