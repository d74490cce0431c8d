// The real application: its window, its origin and policy, and the script bridge.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startApp, type AppSession } from './harness';

describe('the main window', () => {
  let app: AppSession;
  beforeAll(async () => {
    app = await startApp();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('is titled VeboChat at 1100 × 760 and cannot shrink below 720 × 480', async () => {
    const { browser } = app;
    expect(await browser.getTitle()).toBe('VeboChat');
    const inner = await browser.execute(() => [window.innerWidth, window.innerHeight]);
    expect(inner).toEqual([1100, 760]);
    await browser.setWindowSize(300, 200);
    const shrunk = await browser.execute(() => [window.innerWidth, window.innerHeight]);
    expect(shrunk[0]).toBeGreaterThanOrEqual(720);
    expect(shrunk[1]).toBeGreaterThanOrEqual(480);
  });

  it('shows the page from the application origin, with its module and style sheet loaded', async () => {
    const { browser } = app;
    expect(await browser.getUrl()).toBe('vebochat://localhost/');
    expect(await browser.execute(() => isSecureContext)).toBe(true);
    await browser.waitUntil(() => browser.execute(() => (document.getElementById('root')?.childElementCount ?? 0) > 0), {
      timeout: 10_000,
      timeoutMsg: 'the main module never rendered into #root',
    });
    const styled = await browser.execute(() => [...document.styleSheets].some((sheet) => sheet.cssRules.length > 0));
    expect(styled).toBe(true);
  });

  it('lets the policy refuse a fetch to a third origin', async () => {
    const outcome = await app.browser.executeAsync((done: (v: string) => void) => {
      fetch('https://example.org/').then(
        () => done('loaded'),
        (e: unknown) => done(`refused: ${String(e)}`),
      );
    });
    expect(outcome).toMatch(/^refused/);
  });

  it('reads a Blob back through text(), a fetch of its blob: address and FileReader', async () => {
    const text = 'Olá — ficheiro ✓';
    const read = await app.browser.executeAsync((content: string, done: (v: unknown) => void) => {
      const blob = new Blob([content], { type: 'text/plain' });
      const url = URL.createObjectURL(blob);
      const viaReader = new Promise<string>((resolve, reject) => {
        const reader = new FileReader();
        reader.onload = () => resolve(String(reader.result));
        reader.onerror = () => reject(reader.error);
        reader.readAsText(blob);
      });
      Promise.all([blob.text(), fetch(url).then((r) => r.text()), viaReader]).then(
        ([own, fetched, reader]) => done({ own, fetched, reader }),
        (e: unknown) => done(`failed: ${String(e)}`),
      );
    }, text);
    expect(read).toEqual({ own: text, fetched: text, reader: text });
  });

  it('answers a command through the bridge, and a failure as an envelope', async () => {
    expect(await app.bridge('code_environment')).toEqual({ ok: true });
    expect(await app.bridge('no_such_command')).toEqual({ err: 'command no_such_command not found' });
    const bad = await app.bridge('code_read_file', { root: '/tmp' });
    expect(bad.err).toMatch(/`path`.*code_read_file/);
  });

  it('refuses plugin commands outside the grant', async () => {
    const refused = await app.bridge('plugin:process|exit', { code: 0 });
    expect(refused.err).toMatch(/not allowed/);
  });

  it('answers only the top page: no child frame reaches the native side, whatever its origin or sandbox', async () => {
    const { browser } = app;
    // Every reply to a frame's request (ids 7001 and 8000 on) that the relay posts, as the top page sees it.
    await browser.execute(() => {
      const seen: unknown[] = ((window as unknown as { __replies: unknown[] }).__replies = []);
      window.addEventListener('message', (event) => {
        const id = (event.data as { veboReply?: unknown } | null)?.veboReply;
        if (typeof id === 'number' && id >= 7000 && id < 9000) seen.push(id);
      });
    });
    // Each frame's own script tries the door and the handler; the policy should stop it before.
    const attempt = `<script>parent.postMessage({ veboRequest: 7001, cmd: 'token_get', args: {} }, '*');
      window.webkit && window.webkit.messageHandlers.vebo.postMessage({ cmd: 'token_get', args: {} });</script>`;
    await browser.execute((html: string) => {
      const frame = (attributes: Record<string, string>) => {
        const element = document.createElement('iframe');
        for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value);
        element.className = 'door-probe';
        document.body.append(element);
      };
      const blob = URL.createObjectURL(new Blob([html], { type: 'text/html' }));
      frame({ srcdoc: html });
      frame({ srcdoc: html, sandbox: 'allow-scripts' });
      frame({ src: blob, sandbox: 'allow-scripts allow-same-origin' });
      frame({ src: `data:text/html,${encodeURIComponent(html)}` });
    }, attempt);
    await new Promise((done) => setTimeout(done, 1_000));

    // A script run inside each frame, as a script planted there would: no handler in its world,
    // and requests posted to its parent (listened for there where the frame can) get no answer.
    const frames = await browser.$$('iframe.door-probe');
    const outcomes: unknown[] = [];
    for (const [index, frame] of frames.entries()) {
      let outcome: unknown = 'no script runs';
      try {
        await browser.switchFrame(frame);
        outcome = await browser.executeAsync((id: number, done: (v: unknown) => void) => {
          const handler = (window as unknown as { webkit?: { messageHandlers?: { vebo?: unknown } } }).webkit?.messageHandlers?.vebo;
          const answers: unknown[] = [];
          try {
            parent.addEventListener('message', (event) => {
              const data = event.data as { veboReply?: unknown } | null;
              if (data && typeof data === 'object' && data.veboReply === id) answers.push(data);
            });
          } catch {
            // A frame of another origin cannot listen there; the top page counts for it.
          }
          for (const cmd of ['code_environment', 'token_get']) {
            parent.postMessage({ veboRequest: id, cmd, args: {} }, '*');
            top?.postMessage({ veboRequest: id, cmd, args: {} }, '*');
          }
          setTimeout(() => done({ handler: handler !== undefined, answers: answers.length }), 1_500);
        }, 8000 + index);
      } catch {
        // A frame the policy refused has no document to run in.
      }
      await browser.switchFrame(null);
      outcomes.push(outcome);
    }
    for (const outcome of outcomes) expect([{ handler: false, answers: 0 }, 'no script runs']).toContainEqual(outcome);
    expect(await browser.execute(() => (window as unknown as { __replies: unknown[] }).__replies)).toEqual([]);
    expect(await browser.execute(() => 'webkit' in window && !!(window as unknown as { webkit?: { messageHandlers?: { vebo?: unknown } } }).webkit?.messageHandlers?.vebo)).toBe(false);

    // The page itself still gets its answers.
    expect(await app.bridge('code_environment')).toEqual({ ok: true });
    await browser.execute(() => document.querySelectorAll('iframe.door-probe').forEach((frame) => frame.remove()));
  });
});
