// Build settings shared with the native side (config/settings.json), read by the Vite and test
// configurations. The content security policy here is the one the native asset server sends; the
// local preview server and the browser tests serve the built bundle under the same text.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export interface BuildSettings {
  serviceOrigin: string;
  identifier: string;
  // The search engine whose result pages open for a recommendation without a page of its own.
  webSearchOrigin: string;
}

const settingsFile = fileURLToPath(new URL('../../config/settings.json', import.meta.url));

export function readBuildSettings(file: string = settingsFile): BuildSettings {
  const raw = JSON.parse(readFileSync(file, 'utf8')) as Partial<BuildSettings>;
  const { serviceOrigin, identifier, webSearchOrigin } = raw;
  if (typeof serviceOrigin !== 'string' || !/^https?:\/\/[^/]+$/.test(serviceOrigin)) {
    throw new Error(`${file}: serviceOrigin must be an origin without a path, got ${String(serviceOrigin)}`);
  }
  if (typeof identifier !== 'string' || identifier === '') {
    throw new Error(`${file}: identifier is missing`);
  }
  if (typeof webSearchOrigin !== 'string' || !/^https:\/\/[^/]+$/.test(webSearchOrigin)) {
    throw new Error(`${file}: webSearchOrigin must be an https origin without a path, got ${String(webSearchOrigin)}`);
  }
  return { serviceOrigin, identifier, webSearchOrigin };
}

export function contentSecurityPolicy(serviceOrigin: string): string {
  const directives: [string, string[]][] = [
    ['default-src', ["'self'"]],
    ['connect-src', ["'self'", serviceOrigin]],
    ['img-src', ["'self'", 'data:', 'blob:', serviceOrigin]],
    ['media-src', ["'self'", 'blob:', 'data:', serviceOrigin]],
    ['style-src', ["'self'", "'unsafe-inline'"]],
    ['script-src', ["'self'", "'wasm-unsafe-eval'", 'blob:']],
    ['worker-src', ["'self'", 'blob:']],
    ['font-src', ["'self'", 'data:']],
  ];
  return directives.map(([name, sources]) => `${name} ${sources.join(' ')}`).join('; ');
}
