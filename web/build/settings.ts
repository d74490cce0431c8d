// Build settings shared with the native side (config/settings.json) and the application's version
// (config/manifest.json, which the native side reads too), read by the Vite and test
// configurations. The content security policy here is the one the native asset server sends; the
// local preview server and the browser tests serve the built bundle under the same text.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

export interface BuildSettings {
  serviceOrigin: string;
  identifier: string;
  // The search engine whose result pages open for a recommendation without a page of its own.
  webSearchOrigin: string;
  // Where "Enviar uma sugestão" writes to.
  supportEmail: string;
  // The online shop whose address the cloud agent's start-site hint gives as an example.
  workExampleShop: string;
  version: string;
}

const fileOf = (path: string) => fileURLToPath(new URL(path, import.meta.url));
const settingsFile = fileOf('../../config/settings.json');
const manifestFile = fileOf('../../config/manifest.json');
const packageFile = fileOf('../../package.json');

const readJson = (file: string) => JSON.parse(readFileSync(file, 'utf8')) as Record<string, unknown>;

// The manifest's version; the npm package must carry the same one.
export function readVersion(manifest: string = manifestFile, npmPackage: string = packageFile): string {
  const { version } = readJson(manifest);
  if (typeof version !== 'string' || version === '') throw new Error(`${manifest}: version is missing`);
  const packageVersion = readJson(npmPackage).version;
  if (packageVersion !== version) {
    throw new Error(`${npmPackage}: version ${String(packageVersion)} differs from the manifest's ${version}`);
  }
  return version;
}

export function readBuildSettings(file: string = settingsFile): BuildSettings {
  const { serviceOrigin, identifier, webSearchOrigin, supportEmail, workExampleShop } = readJson(file);
  if (typeof serviceOrigin !== 'string' || !/^https?:\/\/[^/]+$/.test(serviceOrigin)) {
    throw new Error(`${file}: serviceOrigin must be an origin without a path, got ${String(serviceOrigin)}`);
  }
  if (typeof identifier !== 'string' || identifier === '') {
    throw new Error(`${file}: identifier is missing`);
  }
  if (typeof webSearchOrigin !== 'string' || !/^https:\/\/[^/]+$/.test(webSearchOrigin)) {
    throw new Error(`${file}: webSearchOrigin must be an https origin without a path, got ${String(webSearchOrigin)}`);
  }
  if (typeof supportEmail !== 'string' || !/^[^\s@]+@[^\s@]+$/.test(supportEmail)) {
    throw new Error(`${file}: supportEmail must be an e-mail address, got ${String(supportEmail)}`);
  }
  if (typeof workExampleShop !== 'string' || !/^https:\/\/\S+$/.test(workExampleShop)) {
    throw new Error(`${file}: workExampleShop must be an https address, got ${String(workExampleShop)}`);
  }
  return { serviceOrigin, identifier, webSearchOrigin, supportEmail, workExampleShop, version: readVersion() };
}

// What the build puts into the front end's code in place of these names (declared in web/env.d.ts).
export function buildDefines(settings: BuildSettings): Record<string, string> {
  return {
    __VEBO_SERVICE_ORIGIN__: JSON.stringify(settings.serviceOrigin),
    __VEBO_WEB_SEARCH_ORIGIN__: JSON.stringify(settings.webSearchOrigin),
    __VEBO_SUPPORT_EMAIL__: JSON.stringify(settings.supportEmail),
    __VEBO_WORK_EXAMPLE_SHOP__: JSON.stringify(settings.workExampleShop),
    __VEBO_VERSION__: JSON.stringify(settings.version),
  };
}

export function contentSecurityPolicy(serviceOrigin: string): string {
  const directives: [string, string[]][] = [
    ['default-src', ["'self'"]],
    ['connect-src', ["'self'", 'blob:', serviceOrigin]],
    ['img-src', ["'self'", 'data:', 'blob:', serviceOrigin]],
    ['media-src', ["'self'", 'blob:', 'data:', serviceOrigin]],
    ['style-src', ["'self'", "'unsafe-inline'"]],
    // No script from a blob or inline: a frame of our origin could otherwise run what it holds.
    ['script-src', ["'self'", "'wasm-unsafe-eval'"]],
    ['worker-src', ["'self'", 'blob:']],
    // Only the canvas preview's page, made by the page itself, in a frame without permissions.
    ['frame-src', ['blob:']],
    ['font-src', ["'self'", 'data:']],
  ];
  return directives.map(([name, sources]) => `${name} ${sources.join(' ')}`).join('; ');
}
