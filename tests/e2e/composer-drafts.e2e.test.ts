// The chat composer in the real application: its box has a fixed height from the first key, grows
// with its text up to 200 px and shrinks back without ever being collapsed to be measured; the
// draft typed is stored once typing pauses, so it comes back whole after the app is killed a second
// after the last key, and stays with its conversation when another is opened at once.
import { cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mainWindowOf, typeInto, xdotool } from './desktop-host';
import { appPid, createTestUser, endInstance, eventually, instanceRunning, onElement, restartApp, serviceUrl, signIn, startApp, waitForComposer, type AppSession } from './harness';

const input = '.vb-composer-input';
const backspace = '\uE003';
const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

async function closeApp(app: AppSession): Promise<void> {
  await app.close().catch(() => rmSync(app.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }));
}

const composerValue = (app: AppSession) => app.browser.execute((s: string) => document.querySelector<HTMLTextAreaElement>(s)?.value ?? null, input);

// Types `text` into the composer as keys (not a value set by script), and waits until it holds it.
async function typeKeys(app: AppSession, text: string): Promise<void> {
  const before = (await composerValue(app)) ?? '';
  await (await app.browser.$(input)).addValue(text);
  await eventually(() => composerValue(app)).toBe(before + text);
}

async function eraseKeys(app: AppSession, count: number): Promise<void> {
  await (await app.browser.$(input)).addValue(backspace.repeat(count));
  await eventually(() => composerValue(app)).toBe('');
}

async function newConversation(app: AppSession, token: string, prompt: string): Promise<string> {
  await app.browser.execute(() => document.querySelector<HTMLElement>('.vb-new-conversation')?.click());
  await waitForComposer(app);
  await typeKeys(app, prompt);
  await app.browser.keys('Enter');
  let id = '';
  await app.browser.waitUntil(async () => {
    const response = await fetch(`${serviceUrl}/api/conversations`, { headers: { authorization: `Bearer ${token}` } });
    const { conversations } = (await response.json()) as { conversations: { id: string; title: string }[] };
    id = conversations.find((c) => c.title.startsWith(prompt.split(' ')[0]))?.id ?? '';
    return id !== '';
  });
  return id;
}

describe('the chat composer', () => {
  const email = `rascunhos-${Date.now()}@vebochat.test`;
  let app: AppSession;
  let token: string;

  beforeAll(async () => {
    token = await createTestUser(email, 'Rita Rascunhos');
    app = await startApp();
    await signIn(app, token);
  });
  afterAll(async () => {
    if (app) await closeApp(app);
  });

  it('has a fixed height from the first key, grows with its text up to 200 px and shrinks back, never set to "auto"', async () => {
    await app.browser.execute((s: string) => {
      const field = document.querySelector<HTMLTextAreaElement>(s)!;
      const heights: string[] = [];
      new MutationObserver(() => heights.push(field.style.height)).observe(field, { attributes: true, attributeFilter: ['style'] });
      (window as unknown as { vbHeights: string[] }).vbHeights = heights;
    }, input);
    const oneRow = await app.browser.execute((s: string) => document.querySelector(s)!.clientHeight, input);
    const boxHeight = () =>
      app.browser.execute((s: string) => {
        const field = document.querySelector<HTMLTextAreaElement>(s)!;
        return { drawn: field.getBoundingClientRect().height, written: field.style.height };
      }, input);
    // The first key fixes the height the box has (a box left at its natural height is laid out
    // with the whole page at every key); it looks the same.
    const untouched = await boxHeight();
    await typeKeys(app, 'p');
    const typed = await boxHeight();
    expect(untouched.written).toBe('');
    expect(typed.written).toMatch(/px$/);
    expect(typed.drawn).toBeCloseTo(untouched.drawn, 1);
    const words = 'alavra ' + 'palavra '.repeat(89);
    await typeKeys(app, words);
    const grown = await app.browser.execute((s: string) => {
      const field = document.querySelector<HTMLTextAreaElement>(s)!;
      return { height: field.clientHeight, overflow: field.style.overflowY, needs: field.scrollHeight };
    }, input);
    expect(grown.height).toBeGreaterThan(oneRow);
    expect(grown.height).toBeLessThanOrEqual(200);
    if (grown.needs > 200) expect(grown.overflow).toBe('auto');

    await eraseKeys(app, words.length + 1);
    expect(await app.browser.execute((s: string) => document.querySelector(s)!.clientHeight, input)).toBeLessThanOrEqual(oneRow + 1);
    const heights = await app.browser.execute(() => (window as unknown as { vbHeights: string[] }).vbHeights);
    expect(heights).not.toContain('auto');
    // A height is written when a line is added or taken away, not at every key.
    expect(heights.length).toBeLessThan((words.length + 1) / 4);
  });

  it('keeps a draft under its conversation when another opens right after the last key', async () => {
    const first = await newConversation(app, token, 'Primeira conversa dos rascunhos');
    await newConversation(app, token, 'Segunda conversa dos rascunhos');
    await app.browser.execute(() =>
      [...document.querySelectorAll<HTMLElement>('.vb-conversation')].find((row) => row.textContent?.includes('Primeira'))?.click(),
    );
    await app.browser.waitUntil(async () => (await app.browser.getTitle()).startsWith('Primeira'));
    const draft = 'escrito e logo deixado';
    await typeKeys(app, draft);
    await app.browser.execute(() =>
      [...document.querySelectorAll<HTMLElement>('.vb-conversation')].find((row) => row.textContent?.includes('Segunda'))?.click(),
    );
    const stored = await app.browser.execute((key: string) => localStorage.getItem(key), `vb-draft-${email}/${first}`);
    expect(stored).toBe(draft);
    await eraseKeys(app, draft.length);
  });

  it('brings a draft back whole after the app is killed a second after the last key', async () => {
    await app.browser.execute(() => document.querySelector<HTMLElement>('.vb-new-conversation')?.click());
    await waitForComposer(app);
    const draft = 'um rascunho que sobrevive a um fim abrupto';
    await typeKeys(app, draft);
    await pause(1000);
    process.kill(appPid(app.env), 'SIGKILL');
    await app.browser.deleteSession().catch(() => {});
    await endInstance(app.env);
    const saved = mkdtempSync(join(tmpdir(), 'vebo-drafts-'));
    cpSync(app.dataDir, saved, { recursive: true });
    await closeApp(app);
    try {
      app = await startApp({ prepare: (dataDir) => cpSync(saved, dataDir, { recursive: true }) });
    } finally {
      rmSync(saved, { recursive: true, force: true });
    }
    await waitForComposer(app);
    await eventually(() => composerValue(app)).toBe(draft);
  });
});

// Quitting stores what the page still holds: the keys typed just before Ctrl+Q, which the pause
// before a draft is stored has not yet let through; a page that cannot answer holds nothing up.
describe('quitting right after typing', () => {
  let app: AppSession;

  beforeAll(async () => {
    const token = await createTestUser(`rascunhos-sair-${Date.now()}@vebochat.test`, 'Sara Sair');
    app = await startApp();
    await signIn(app, token);
  });
  afterAll(async () => {
    if (app) await closeApp(app);
  });

  const quitsWithin = async (ms: number) => eventually(async () => instanceRunning(app.env), ms).toBe(false);
  const notAnswered = 'the page did not answer before the quit';

  it('brings back whole a draft typed up to the moment of Ctrl+Q', async () => {
    await onElement(app.browser, input, (field) => field.click());
    const draft = 'escrito ate ao instante de sair';
    const keys = [...draft].map((c) => (c === ' ' ? 'space' : c));
    xdotool('windowactivate', '--sync', mainWindowOf(app.env), 'key', '--delay', '30', ...keys.slice(0, -1));
    await eventually(() => composerValue(app)).toBe(draft.slice(0, -1));
    // The last key, and Ctrl+Q 100 ms after it, long before the draft's pause ends. (Ctrl+Q is
    // the window's own key, taken before the keys still on their way to the page: a busy
    // machine would lose those were they sent all at once.)
    xdotool('key', '--delay', '100', keys[keys.length - 1], 'ctrl+q');
    await quitsWithin(10_000);
    const quitLog = app.log;
    app = await restartApp(app);
    await waitForComposer(app);
    await eventually(() => composerValue(app)).toBe(draft);
    // The page answered: the quit did not go on without it.
    expect(quitLog()).not.toContain(notAnswered);
  });

  it('quits at once all the same when the page is frozen', async () => {
    const window = mainWindowOf(app.env);
    // Given time to freeze before the key, the page cannot answer it, however busy the machine.
    process.kill(appPid(app.env), 'SIGUSR2');
    await pause(1000);
    typeInto(window, 'ctrl+q');
    await quitsWithin(5_000);
    await eventually(async () => app.log()).toContain(notAnswered);
  });
});
