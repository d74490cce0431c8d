// Typing with real keys on a busy machine, in the real application against the stand-in service:
// 600 keys at 30 ms from xdotool into the chat composer and into a plain text area added to the
// same page, with busy-loop processes beside the app. For each, the time from the last key to the
// last character on screen, and the median and longest time between frames; after the composer's
// keys, a click into the plain area, which must take none of them. The same for the other boxes
// that take long texts, the message edit box and "Sobre ti" in the settings, each beside the
// plain area moved next to it (2,000 keys each by default). Then what a 5,000-character
// draft typed at 30 ms a key costs the disk: the bytes the app's processes wrote (/proc/<pid>/io)
// and the size of the local-storage files, and whether every key reached the box.
//
//   VEBO_APP_BINARY=<build>/vebochat flock /tmp/vebochat-e2e.lock \
//     tests/with-desktop.sh npx tsx tests/e2e/typing-load.ts [runs] [busy processes] [draft characters] [keys] [box keys] [box]
//
// A draft of 0 characters leaves the disk out, 0 keys the composer, 0 box keys the other boxes; a
// box's name (`edit` or `sobre`) measures that one alone.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { readdirSync, statSync } from 'node:fs';
import { cpus } from 'node:os';
import { join } from 'node:path';
import { mainWindowOf } from './desktop-host.ts';
import setup from './global-setup.ts';
import { appPid, createTestUser, fillField, signIn, startApp, type AppSession } from './harness.ts';
import { readProc, statFields } from './web-process.ts';

const runs = Number(process.argv[2] ?? 3);
const busyCount = Number(process.argv[3] ?? cpus().length * 3);
const draftLength = Number(process.argv[4] ?? 5000);
const keys = Number(process.argv[5] ?? 600);
const boxKeys = Number(process.argv[6] ?? 2000);
const onlyBox = process.argv[7]?.toLowerCase();
const keyDelayMs = 30;
const frameMs = 17;
const composer = '.vb-composer-input';
const plain = '#vb-bench-plain';

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] ?? Number.NaN;
const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

// Words of lower-case letters: no key that sends, and none that xdotool must map specially.
function text(length: number, seed: number): string {
  const words = ['casa', 'rio', 'palavra', 'teclado', 'frase', 'longa', 'mar', 'vento', 'livro', 'ponte'];
  let out = '';
  for (let k = seed; out.length < length; k++) out += `${words[(k * 7) % words.length]} `;
  return out.slice(0, length - 1) + 'x';
}

function xdotool(...args: string[]): void {
  const run = spawnSync('xdotool', args, { encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`xdotool ${args.join(' ')}: ${run.stderr}`);
}

// A plain text area in the same page, out of the way of the composer.
async function addPlainArea(app: AppSession): Promise<void> {
  await app.browser.execute(() => {
    const area = document.createElement('textarea');
    area.id = 'vb-bench-plain';
    area.rows = 3;
    Object.assign(area.style, { position: 'fixed', top: '60px', right: '24px', width: '260px', zIndex: '1000' });
    document.body.append(area);
  });
}

// Empties the box and the plain area (through an input event, as typing would) and focuses `field`.
async function prepare(app: AppSession, box: string, field: string, expected: string): Promise<void> {
  await app.browser.execute(
    (selectors: string[], focus: string, wanted: string) => {
      for (const selector of selectors) {
        const element = document.querySelector<HTMLTextAreaElement>(selector)!;
        Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!.call(element, '');
        element.dispatchEvent(new Event('input', { bubbles: true }));
      }
      const target = document.querySelector<HTMLTextAreaElement>(focus)!;
      const bench = { doneAt: 0, handling: [] as number[], frames: [] as number[] };
      (window as unknown as { vbBench: typeof bench }).vbBench = bench;
      // The page's own work per key: from the first listener of the key's input event (the
      // window's, capturing) to the last (the window's, bubbling), React's render included.
      let began = 0;
      const begin = (event: Event) => {
        if (event.target === target) began = performance.now();
      };
      const end = (event: Event) => {
        if (event.target === target && began) bench.handling.push(performance.now() - began);
      };
      window.addEventListener('input', begin, true);
      window.addEventListener('input', end);
      let lastFrame = 0;
      const frame = (at: number) => {
        if (lastFrame) bench.frames.push(at - lastFrame);
        lastFrame = at;
        if (!bench.doneAt) requestAnimationFrame(frame);
        else {
          window.removeEventListener('input', begin, true);
          window.removeEventListener('input', end);
        }
      };
      requestAnimationFrame(frame);
      // Every key in: the last character is on screen at the next frame (whether each key
      // landed where it should is read afterwards).
      const onInput = () => {
        if (target.value.length < wanted.length) return;
        target.removeEventListener('input', onInput);
        requestAnimationFrame(() => (bench.doneAt = Date.now()));
      };
      target.addEventListener('input', onInput);
      target.focus();
    },
    [box, plain],
    field,
    expected,
  );
}

interface Lag {
  ms: number;
  // Medians: the page's handling of a key's input event, and the time between frames.
  handlingMs: number;
  frameMs: number;
  longestFrameMs: number;
  stray: number;
  whole: boolean;
}

// Types `typed` into `field`, the box measured or the plain area; the composer's run ends with a
// click into the plain area.
async function typeRun(app: AppSession, appWindow: string, box: string, field: string, typed: string): Promise<Lag> {
  await prepare(app, box, field, typed);
  xdotool('windowactivate', '--sync', appWindow);
  xdotool('type', '--delay', String(keyDelayMs), typed);
  const lastKeyAt = Date.now();
  if (field === composer) {
    await pause(500);
    const at = await app.browser.execute((s: string) => {
      const rect = document.querySelector(s)!.getBoundingClientRect();
      return { x: Math.round(rect.left + rect.width / 2), y: Math.round(rect.top + rect.height / 2) };
    }, plain);
    xdotool('mousemove', '--window', appWindow, String(at.x), String(at.y), 'click', '1');
  }
  const started = Date.now();
  while (Date.now() - started < 120_000) {
    // WebDriver can fail a call while the page is far behind its keys; the next poll asks again.
    const doneAt = await app.browser
      .execute(() => (window as unknown as { vbBench: { doneAt: number } }).vbBench.doneAt)
      .catch((error: unknown) => {
        // A page that stops answering for seconds ends the WebDriver session: nothing more to read.
        if (/invalid session id/.test(String(error))) throw error;
        console.log(`  a poll failed ${Date.now() - lastKeyAt} ms after the last key: ${String(error).split('\n')[0]}`);
        return 0;
      });
    if (doneAt > 0) break;
    await pause(100);
  }
  await pause(1000);
  const state = await app.browser.execute(
    (s: string, other: string) => ({
      doneAt: (window as unknown as { vbBench: { doneAt: number } }).vbBench.doneAt,
      handling: (window as unknown as { vbBench: { handling: number[] } }).vbBench.handling,
      frames: (window as unknown as { vbBench: { frames: number[] } }).vbBench.frames,
      value: document.querySelector<HTMLTextAreaElement>(s)!.value,
      otherValue: document.querySelector<HTMLTextAreaElement>(other)!.value,
    }),
    field,
    field === plain ? box : plain,
  );
  if (state.value !== typed) {
    const at = [...typed].findIndex((c, k) => state.value[k] !== c);
    console.log(`  ${field} differs from the keys from character ${at}: ${JSON.stringify(state.value.slice(Math.max(0, at - 10), at + 30))}`);
  }
  return {
    ms: state.doneAt > 0 ? state.doneAt - lastKeyAt : Number.NaN,
    handlingMs: median(state.handling),
    frameMs: median(state.frames),
    longestFrameMs: Math.max(...state.frames),
    stray: state.otherValue.length,
    whole: state.value === typed,
  };
}

function startBusy(count: number): ChildProcess[] {
  return Array.from({ length: count }, () => spawn('/bin/sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' }));
}

function stopBusy(busy: ChildProcess[]): void {
  for (const child of busy) child.kill('SIGKILL');
}

// The app and the processes it started (its web and network processes).
function appProcesses(pid: number): number[] {
  const children = readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(Number)
    .filter((child) => Number(statFields(`/proc/${child}/stat`)[1]) === pid);
  return [pid, ...children];
}

function writtenBytes(pids: number[]): number {
  return pids.reduce((sum, pid) => sum + Number(/^write_bytes:\s+(\d+)/m.exec(readProc(`/proc/${pid}/io`))?.[1] ?? 0), 0);
}

// The local-storage files of the app's data folder, with their write-ahead logs.
function localStorageBytes(dataDir: string): number {
  let total = 0;
  const walk = (dir: string, inside: boolean) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      const here = inside || /localstorage/i.test(entry.name);
      if (entry.isDirectory()) walk(path, here);
      else if (here) total += statSync(path).size;
    }
  };
  walk(dataDir, false);
  return total;
}

const mb = (bytes: number) => (bytes / 1e6).toFixed(2);

// The disk: a long draft typed on a quiet machine, then a pause for the last store.
async function measureDisk(app: AppSession, appWindow: string): Promise<void> {
  const draft = text(draftLength, 99);
  await prepare(app, composer, composer, draft);
  const pids = appProcesses(appPid(app.env));
  const before = writtenBytes(pids);
  const sizeBefore = localStorageBytes(app.dataDir);
  xdotool('windowactivate', '--sync', appWindow);
  xdotool('type', '--delay', String(keyDelayMs), draft);
  await pause(5000);
  const written = writtenBytes(pids) - before;
  const size = localStorageBytes(app.dataDir);
  const whole = (await app.browser.execute((s: string) => document.querySelector<HTMLTextAreaElement>(s)!.value, composer)) === draft;
  console.log(
    `a ${draftLength}-character draft typed at ${keyDelayMs} ms a key: ${mb(written)} MB written by the app's ${pids.length} processes; ` +
      `local-storage files ${mb(sizeBefore)} → ${mb(size)} MB; every key in the box ${whole}`,
  );
}

// Runs of `count` keys into `box` and into the plain area, with busy processes beside the app.
async function compare(app: AppSession, appWindow: string, box: { name: string; selector: string }, count: number): Promise<void> {
  const ratios: number[] = [];
  for (let run = 0; run < runs; run++) {
    const busy = startBusy(busyCount);
    try {
      await pause(2000);
      const load = readProc('/proc/loadavg').split(' ')[0];
      const lags: Record<string, Lag> = {};
      // Alternating which goes first, so the machine's drift weighs on both alike.
      const order = run % 2 === 0 ? [box.selector, plain] : [plain, box.selector];
      for (const field of order) lags[field] = await typeRun(app, appWindow, box.selector, field, text(count, run));
      const seen = lags[box.selector];
      // Under a frame counts as a frame: both are measured from xdotool's exit, which can come
      // after the last character is already shown.
      const ratio = Math.max(seen.ms, frameMs) / Math.max(lags[plain].ms, frameMs);
      ratios.push(ratio);
      console.log(
        `run ${run + 1} (${count} keys, ${busyCount} busy processes, load ${load}): last key to last character, ${box.name} ${seen.ms} ms, ` +
          `plain text area ${lags[plain].ms} ms (${ratio.toFixed(2)}×); ${box.name} whole ${seen.whole}, ` +
          (box.selector === composer ? `keys in the plain area after the click ${seen.stray}; ` : '') +
          `plain whole ${lags[plain].whole}; ` +
          `median handling of a key ${box.name} ${seen.handlingMs.toFixed(1)} ms, plain ${lags[plain].handlingMs.toFixed(1)} ms; ` +
          `median frame ${box.name} ${seen.frameMs.toFixed(1)} ms, plain ${lags[plain].frameMs.toFixed(1)} ms; ` +
          `longest frame ${box.name} ${seen.longestFrameMs.toFixed(0)} ms, plain ${lags[plain].longestFrameMs.toFixed(0)} ms`,
      );
    } finally {
      stopBusy(busy);
    }
  }
  console.log(`${box.name} ratios: ${ratios.map((r) => r.toFixed(2)).join(', ')}`);
}

const until = (app: AppSession, check: string, timeoutMsg: string) =>
  app.browser.waitUntil(async () => (await app.browser.execute(`return !!(${check})`)) === true, { timeout: 30_000, timeoutMsg, interval: 100 });

// Moves the plain area next to `selector`'s box: into the settings dialog, whose outside takes no keys.
async function placePlainArea(app: AppSession, selector: string): Promise<void> {
  await app.browser.execute(
    (s: string, p: string) => (document.querySelector(s)!.closest('dialog') ?? document.body).append(document.querySelector(p)!),
    selector,
    plain,
  );
}

// The other boxes that take long texts: how each is opened from the chat and closed again.
const otherBoxes = [
  {
    name: 'message edit',
    selector: '.vb-edit-input',
    async open(app: AppSession) {
      await fillField(app.browser, composer, 'Uma mensagem para editar');
      await app.browser.keys('Enter');
      await until(app, `document.querySelector('.vb-edit-btn') && !document.querySelector('.vb-streaming')`, 'no message to edit');
      await app.browser.execute(() => document.querySelector<HTMLElement>('.vb-edit-btn')!.click());
    },
    close: (app: AppSession) => app.browser.execute(() => document.querySelector<HTMLElement>('.vb-edit-cancel')!.click()),
  },
  {
    name: '"Sobre ti"',
    selector: 'textarea[aria-label="Sobre ti"]',
    async open(app: AppSession) {
      // A click first, so the window holds the keyboard for the shortcut.
      await (await app.browser.$(composer)).click();
      await app.browser.keys(['Control', ',']);
    },
    close: (app: AppSession) => app.browser.execute(() => document.querySelector<HTMLElement>('.vb-preferences-close')!.click()),
  },
];

const stopService = await setup();
let app: AppSession | null = null;
try {
  app = await startApp();
  await signIn(app, await createTestUser(`teclas-${Date.now()}@vebochat.test`, 'Teste Teclas'));
  await addPlainArea(app);
  const appWindow = mainWindowOf(app.env);

  if (keys > 0) await compare(app, appWindow, { name: 'composer', selector: composer }, keys);
  if (boxKeys > 0) {
    for (const box of otherBoxes.filter((b) => !onlyBox || b.name.toLowerCase().includes(onlyBox))) {
      await box.open(app);
      await until(app, `document.querySelector('${box.selector}')`, `the ${box.name} box did not open`);
      await placePlainArea(app, box.selector);
      await compare(app, appWindow, box, boxKeys);
      await box.close(app);
      await placePlainArea(app, composer);
    }
  }

  if (draftLength > 0) await measureDisk(app, appWindow);
} finally {
  await app?.close();
  await stopService();
}
