// The cron module's benchmark, side by side with the npm cron-parser package.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    environment: 'node',
    benchmark: { include: ['bench/web/cron.bench.ts'] },
  },
});
