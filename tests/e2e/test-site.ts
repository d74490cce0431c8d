// The HTTPS test site of the task-browser tests: the files of tests/fixtures/work/site served on
// loopback under dotted test host names with a certificate made for the run. Only a build with the
// test hooks (-DVEBO_TEST_HOOKS=ON) routes those names to loopback and accepts that certificate;
// every other host is unreachable there.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { extname, join } from 'node:path';
import { appBinary, repoRoot } from './harness';

export const testSiteHosts = ['shop.vebo-test.example', 'pay.vebo-test.example', 'evil.vebo-test.example'];
const site = join(repoRoot, 'tests/fixtures/work/site');

export const withTestHooks = (() => {
  try {
    return readFileSync(appBinary).includes('VEBO_TEST_SITE_HOSTS');
  } catch {
    return false;
  }
})();

export interface TestSite {
  // The app's environment that routes the test hosts here.
  env: Record<string, string>;
  // Every request's host and path with its query, oldest first.
  requests: string[];
  // The same, for the requests whose answer went out while the browser still waited for it.
  answered: string[];
  close(): void;
}

// `pages` adds pages by file name to the fixtures; `delays` holds back the answer to a path
// (its last part, as in `pages`) by so many milliseconds.
export async function startTestSite(pages: Record<string, string> = {}, delays: Record<string, number> = {}): Promise<TestSite> {
  const folder = mkdtempSync(join(tmpdir(), 'vebo-site-'));
  const made = spawnSync('openssl', [
    'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', `/CN=${testSiteHosts[0]}`,
    '-addext', `subjectAltName=${testSiteHosts.map((h) => `DNS:${h}`).join(',')}`,
    '-keyout', join(folder, 'key.pem'), '-out', join(folder, 'cert.pem'),
  ]);
  if (made.status !== 0) throw new Error(`openssl failed: ${made.stderr}`);
  const requests: string[] = [];
  const answered: string[] = [];
  const server = createServer({ key: readFileSync(join(folder, 'key.pem')), cert: readFileSync(join(folder, 'cert.pem')) }, (req, res) => {
    const request = `${req.headers.host ?? ''}${req.url ?? ''}`;
    requests.push(request);
    const name = new URL(req.url ?? '/', 'https://x').pathname.split('/').pop() ?? '';
    const answer = () => {
      if (res.destroyed) return;
      answered.push(request);
      try {
        const body = pages[name] ?? readFileSync(join(site, name));
        res.writeHead(200, { 'content-type': extname(name) === '.html' ? 'text/html; charset=utf-8' : 'application/octet-stream' });
        res.end(body);
      } catch {
        res.writeHead(404).end();
      }
    };
    if (delays[name] === undefined) answer();
    else setTimeout(answer, delays[name]);
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const port = (server.address() as { port: number }).port;
  return {
    env: { VEBO_TEST_SITE_HOSTS: testSiteHosts.join(','), VEBO_TEST_SITE_PORT: String(port), VEBO_TEST_SITE_CERT: join(folder, 'cert.pem') },
    requests,
    answered,
    close: () => {
      server.close();
      rmSync(folder, { recursive: true, force: true });
    },
  };
}
