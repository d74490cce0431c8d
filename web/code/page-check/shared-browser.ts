// The one headless browser that every page check shares: started on first use, closed 120 s
// after its last user let go.
import { Channel } from '../../app/bridge';
import { codeNative } from '../native';

interface SharedBrowser {
  id: string;
  ouvintes: Set<(text: string) => void>;
  aoFechar: Set<(reason: string) => void>;
  fechado: boolean;
}

export interface BrowserHandle {
  enviar(text: string): void;
  aoReceber(listener: (text: string) => void): void;
  aoFechar(listener: (reason: string) => void): void;
  // Lets go of the browser; with force, closes it for every user.
  fechar(force?: boolean): void;
}

export const endedText = 'o browser terminou';
const startLimitMs = 15_000;
const idleMs = 120_000;

interface Slot {
  start: Promise<SharedBrowser>;
  browser?: SharedBrowser;
}

let slot: Slot | null = null;
let users = 0;
let idleTimer: ReturnType<typeof setTimeout> | undefined;

// A message the native side refused comes back to its sender as a DevTools error answer.
function sendBrowserMessage(browser: SharedBrowser, text: string): void {
  codeNative.browserSend(browser.id, text).catch((error: unknown) => {
    let id: unknown;
    try {
      id = (JSON.parse(text) as { id?: unknown }).id;
    } catch {
      return;
    }
    if (typeof id !== 'number') return;
    const answer = JSON.stringify({ id, error: { message: error instanceof Error ? error.message : String(error) } });
    for (const listener of [...browser.ouvintes]) listener(answer);
  });
}

function closeBrowser(browser: SharedBrowser): void {
  if (!browser.fechado) codeNative.browserClose(browser.id).catch(() => {});
}

async function startBrowser(): Promise<SharedBrowser> {
  const browser: SharedBrowser = { id: '', ouvintes: new Set(), aoFechar: new Set(), fechado: false };
  const channel = new Channel<string>((text) => {
    if (typeof text !== 'string') return;
    if (text.startsWith('{"__fechado"')) {
      browser.fechado = true;
      channel.close();
      for (const listener of [...browser.aoFechar]) listener(endedText);
      return;
    }
    for (const listener of [...browser.ouvintes]) listener(text);
  });
  try {
    browser.id = await codeNative.browserOpen(channel);
  } catch (error) {
    channel.close();
    throw error;
  }
  await new Promise<void>((resolve, reject) => {
    const done = () => {
      clearTimeout(timer);
      browser.ouvintes.delete(onMessage);
      browser.aoFechar.delete(onEnd);
    };
    const onMessage = (text: string) => {
      // Any answer to the first request counts, an error answer included.
      if (text.includes('"id":0,') || text.includes('"id":0}')) {
        done();
        resolve();
      }
    };
    const onEnd = (reason: string) => {
      done();
      reject(new Error(reason));
    };
    const timer = setTimeout(() => {
      done();
      closeBrowser(browser);
      reject(new Error('o browser não arrancou em 15 s.'));
    }, startLimitMs);
    browser.ouvintes.add(onMessage);
    browser.aoFechar.add(onEnd);
    sendBrowserMessage(browser, JSON.stringify({ id: 0, method: 'Browser.getVersion' }));
  });
  return browser;
}

function startIntoSlot(): Slot {
  const started: Slot = { start: startBrowser() };
  started.start.then(
    (browser) => void (started.browser = browser),
    () => {
      if (slot === started) slot = null;
    },
  );
  slot = started;
  return started;
}

// Empties the slot and closes the browser, only while the slot still holds that browser: a
// late timer or release of an older browser never leaves a newer one running unowned.
function retire(browser: SharedBrowser): void {
  if (slot?.browser !== browser) return;
  slot = null;
  closeBrowser(browser);
}

export async function abrirBrowser(signal?: AbortSignal): Promise<BrowserHandle> {
  clearTimeout(idleTimer);
  let browser = await (slot ?? startIntoSlot()).start;
  if (browser.fechado) browser = await startIntoSlot().start;
  users++;
  const ouvintes = new Set<(text: string) => void>();
  const aoFechar = new Set<(reason: string) => void>();
  let released = false;
  const onAbort = () => handle.fechar(true);
  const handle: BrowserHandle = {
    enviar: (text) => sendBrowserMessage(browser, text),
    aoReceber(listener) {
      ouvintes.add(listener);
      browser.ouvintes.add(listener);
    },
    aoFechar(listener) {
      aoFechar.add(listener);
      browser.aoFechar.add(listener);
    },
    fechar(force = false) {
      if (released) return;
      released = true;
      signal?.removeEventListener('abort', onAbort);
      for (const listener of ouvintes) browser.ouvintes.delete(listener);
      for (const listener of aoFechar) browser.aoFechar.delete(listener);
      users--;
      if (force) {
        retire(browser);
      } else if (users === 0) {
        clearTimeout(idleTimer);
        idleTimer = setTimeout(() => {
          if (users === 0) retire(browser);
        }, idleMs);
      }
    },
  };
  signal?.addEventListener('abort', onAbort, { once: true });
  return handle;
}
