// Serves a built bundle the way the native asset server does (route fallback to the index page,
// the production content security policy on HTML), and opens it in Debian's Chromium.
import { readFile, stat } from 'node:fs/promises';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize } from 'node:path';
import { chromium, type Browser } from 'playwright-core';
import { contentSecurityPolicy, readBuildSettings } from '../../web/build/settings.ts';

const types: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.webp': 'image/webp',
  '.ico': 'image/vnd.microsoft.icon',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};

async function fileFor(root: string, path: string): Promise<string> {
  const wanted = join(root, normalize(decodeURIComponent(path)).replace(/^(\.\.[/\\])+/, ''));
  for (const candidate of [wanted, `${wanted}.html`, join(wanted, 'index.html'), join(root, 'index.html')]) {
    try {
      if ((await stat(candidate)).isFile()) return candidate;
    } catch {
      // try the next fallback
    }
  }
  return join(root, 'index.html');
}

export async function serveBundle(root: string): Promise<{ url: string; close(): Promise<void> }> {
  const policy = contentSecurityPolicy(readBuildSettings().serviceOrigin);
  const server: Server = createServer(async (request, response) => {
    const file = await fileFor(root, new URL(request.url ?? '/', 'http://x').pathname);
    const type = types[extname(file)] ?? 'application/octet-stream';
    const headers: Record<string, string> = { 'content-type': type };
    if (type === 'text/html') headers['content-security-policy'] = policy;
    response.writeHead(200, headers);
    response.end(await readFile(file));
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}

export function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
}
