// Runs the embedded page script in pages served from fixtures, exactly as the task browser
// calls it: the whole script inside an arrow function, then one _veboworkJSON call.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { chromium, type Browser, type Page } from 'playwright-core';

const repo = (path: string) => fileURLToPath(new URL(`../../${path}`, import.meta.url));

export const pageScript: string = JSON.parse(readFileSync(repo('src/vebowork/browser-dom.json'), 'utf8')).script;
export const pageScriptSource = readFileSync(repo('src/vebowork/browser-dom.js'), 'utf8');

export const fixture = (name: string) => readFileSync(repo(`tests/fixtures/work/${name}`), 'utf8');

export function callText(action: string, expected: unknown = null, target: unknown = null, value = ''): string {
  return `(()=>{${pageScript};return _veboworkJSON(${JSON.stringify(action)},${JSON.stringify(expected)},` +
    `${JSON.stringify(target)},${JSON.stringify(value)});})()`;
}

export function launch(): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run'],
  });
}

// A page whose every https address is answered from `pages` (path and query as the key,
// "/" for the rest), so links and form posts stay on the machine.
export async function open(browser: Browser, pages: Record<string, string>, url = 'https://shop.example/'):
  Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.route((url) => url.protocol === 'https:', (route) => {
    const u = new URL(route.request().url());
    const body = pages[u.pathname + u.search] ?? pages[u.pathname] ?? pages['/'] ?? '';
    return route.fulfill({ contentType: 'text/html; charset=utf-8', body });
  });
  await page.goto(url);
  return page;
}

export interface ElementRecord {
  id: number; tag: string; type: string; role: string; kind: string; label: string; text: string; name: string;
  mismatch: boolean; href: string; method: string; submit: boolean; form: number; inView: boolean;
  rect: number[]; key: string;
}
export interface FormRecord { action: string; method: string; sensitive: boolean; fields: { label: string; value: string }[] }
export interface Observation {
  url: string; title: string; text: string; elements: ElementRecord[]; forms: FormRecord[]; payment: boolean;
  hiddenSecrets: number; scroll: { y: number; height: number; viewport: number; width: number }; fingerprint: string;
  error?: string;
}

export async function run<T = Observation>(page: Page, action: string, expected: unknown = null, target: unknown = null,
  value = ''): Promise<{ json: string; answer: T }> {
  const json = await page.evaluate(callText(action, expected, target, value)) as string;
  return { json, answer: JSON.parse(json) as T };
}

export async function observe(page: Page): Promise<Observation> {
  return (await run(page, 'observe')).answer;
}

export const byLabel = (o: Observation, label: string) => {
  const found = o.elements.find((e) => e.label === label);
  if (!found) throw new Error(`no element labelled ${label}: ${o.elements.map((e) => e.label).join(', ')}`);
  return found;
};

// Acts on the element labelled `label` as the task browser would after approval.
export async function actOn(page: Page, o: Observation, action: 'click' | 'fill', label: string, value = '') {
  const el = byLabel(o, label);
  return (await run<{ ok?: boolean; error?: string }>(page, action, { f: o.fingerprint, k: el.key }, el.id, value)).answer;
}
