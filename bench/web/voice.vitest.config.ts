// The dictation clip's benchmark, side by side with the npm wavefile package.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    environment: 'node',
    benchmark: { include: ['bench/web/voice-clip.bench.ts'] },
  },
});
