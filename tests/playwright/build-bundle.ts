// Builds the web bundle once into a temporary folder for the browser tests, so they always run
// against the current sources (dist/ is left alone).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import type { TestProject } from 'vitest/node';

declare module 'vitest' {
  export interface ProvidedContext {
    bundleDir: string;
  }
}

export default async function setup(project: TestProject) {
  const bundleDir = mkdtempSync(join(tmpdir(), 'vebo-bundle-'));
  await build({
    configFile: fileURLToPath(new URL('../../vite.config.ts', import.meta.url)),
    logLevel: 'error',
    build: { outDir: bundleDir, emptyOutDir: true },
  });
  project.provide('bundleDir', bundleDir);
  return () => rmSync(bundleDir, { recursive: true, force: true });
}
