// Builds a page entry into one script that a test hands to the app's page.
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import { buildDefines, readBuildSettings } from '../../../web/build/settings.ts';

export async function pageScript(entry: URL): Promise<string> {
  const output = await build({
    configFile: false,
    logLevel: 'error',
    // The app's own build settings, and React's production build whatever NODE_ENV the test
    // runner set (its JSX too: the production runtime has no development entry).
    define: { ...buildDefines(readBuildSettings()), 'process.env.NODE_ENV': JSON.stringify('production') },
    oxc: { jsx: { development: false } },
    build: {
      write: false,
      minify: false,
      lib: { entry: fileURLToPath(entry), formats: ['iife'], name: 'veboTestPage' },
    },
  });
  const [result] = Array.isArray(output) ? output : [output];
  const chunk = (result as { output: { type: string; code?: string }[] }).output.find((item) => item.type === 'chunk');
  if (!chunk?.code) throw new Error(`the page script ${entry.pathname} did not build`);
  return chunk.code;
}

export const agentPageScript = () => pageScript(new URL('./entry.ts', import.meta.url));
