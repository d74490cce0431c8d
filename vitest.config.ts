import { defineConfig } from 'vitest/config';
import { readBuildSettings } from './web/build/settings.ts';

const settings = readBuildSettings();

export default defineConfig({
  define: {
    __VEBO_SERVICE_ORIGIN__: JSON.stringify(settings.serviceOrigin),
    __VEBO_WEB_SEARCH_ORIGIN__: JSON.stringify(settings.webSearchOrigin),
  },
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          environment: 'jsdom',
          include: ['tests/web/**/*.test.{ts,tsx}', 'web/**/*.test.{ts,tsx}'],
          setupFiles: ['web/test/setup.ts'],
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
