import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The stand-in service's own tests: Node only, each file starts its own server.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  test: {
    include: ['*.test.ts'],
    environment: 'node',
    testTimeout: 15_000,
  },
});
