// Builds the agent page entry into one script that a test hands to the app's page.
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

export async function agentPageScript(): Promise<string> {
  const output = await build({
    configFile: false,
    logLevel: 'error',
    build: {
      write: false,
      minify: false,
      lib: { entry: fileURLToPath(new URL('./entry.ts', import.meta.url)), formats: ['iife'], name: 'veboAgentPage' },
    },
  });
  const [result] = Array.isArray(output) ? output : [output];
  const chunk = (result as { output: { type: string; code?: string }[] }).output.find((item) => item.type === 'chunk');
  if (!chunk?.code) throw new Error('the agent page script did not build');
  return chunk.code;
}
