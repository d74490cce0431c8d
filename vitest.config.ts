import { defineConfig } from 'vitest/config';
import { buildDefines, readBuildSettings } from './web/build/settings.ts';

export default defineConfig({
  define: buildDefines(readBuildSettings()),
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          environment: 'jsdom',
          include: ['tests/web/**/*.test.{ts,tsx}', 'tests/build/**/*.test.ts', 'web/**/*.test.{ts,tsx}'],
          setupFiles: ['web/test/setup.ts'],
          // Limits catch a test that hangs; speed is the benchmarks' to judge, and CI runs on a
          // developer's machine that may be busy with other work.
          testTimeout: 20_000,
          benchmark: { include: ['tests/web/**/*.bench.ts'] },
        },
      },
      {
        extends: true,
        test: {
          name: 'browser',
          environment: 'node',
          include: ['tests/playwright/**/*.test.ts'],
          globalSetup: ['tests/playwright/build-bundle.ts'],
          testTimeout: 20_000,
          hookTimeout: 60_000,
        },
      },
    ],
  },
});
