import { defineConfig } from 'vitest/config';
import { buildDefines, readBuildSettings } from '../../web/build/settings.ts';

// End-to-end tests share one private desktop and one D-Bus session, and the app is a
// single instance on that bus: run them one at a time.
export default defineConfig({
  // Tests that import the page's own modules read the same build settings as the page.
  define: buildDefines(readBuildSettings()),
  test: {
    include: ['tests/e2e/**/*.e2e.test.ts'],
    globalSetup: ['tests/e2e/global-setup.ts'],
    fileParallelism: false,
    pool: 'forks',
    maxWorkers: 1,
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
