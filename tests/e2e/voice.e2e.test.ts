// Voice in the real application, on WebKit's mock microphone, against the stand-in service:
// dictation sends a 16 kHz WAV clip as long as the recording and puts its text in the composer;
// "Ouvir" reads a reply through its phases, piece by piece in order, and stops on demand; without
// a microphone, dictation says so in Portuguese.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { speechChunks } from '../../web/chat/voice/sentence-chunker';
import { noMicrophoneText } from '../../web/chat/voice/use-dictation';
import { control, createTestUser, onElement, serviceUrl, signIn, startApp, type AppSession } from './harness';
import { idle, lastReply, threadPage } from './thread';

interface LoggedRequest {
  method: string;
  path: string;
  body: unknown;
}

async function logged(path: string): Promise<LoggedRequest[]> {
  const response = await fetch(`${serviceUrl}/__test/requests?path=${encodeURIComponent(path)}&method=POST`);
  return ((await response.json()) as { requests: LoggedRequest[] }).requests;
}

const clearLog = () => fetch(`${serviceUrl}/__test/requests`, { method: 'DELETE' });

describe('voice', () => {
  let app: AppSession;
  let token: string;
  const { until, page, send } = threadPage(() => app);

  beforeAll(async () => {
    token = await createTestUser(`voz-${Date.now()}@vebochat.test`, 'Teste Voz');
    app = await startApp();
    await signIn(app, token);
  });
  afterAll(async () => {
    await app?.close();
  });

  // The page time (ms) at which `check` first holds, watched from inside the page (by timer:
  // animation frames may be held back in a window on a virtual display).
  const whenInPage = (check: string) =>
    app.browser.executeAsync(
      `const done = arguments[arguments.length - 1];
       const look = () => (${check}) ? done(performance.now()) : setTimeout(look, 5);
       look();`,
    ) as Promise<number>;

  it('dictates into the composer a clip as long as the recording', async () => {
    await clearLog();
    await until(`document.querySelector('button[aria-label="Ditar"]')`, 'no microphone button');
    const pressed = await page<number>(`(() => { document.querySelector('button[aria-label="Ditar"]').click(); return performance.now(); })()`);

    const recording = await whenInPage(`document.querySelector('.vb-recording')?.textContent.includes('A gravar… toca no microfone para terminar')`);
    await new Promise((done) => setTimeout(done, 2_000));
    const stopped = await page<number>(`(() => { document.querySelector('button[aria-label="Parar de gravar"]').click(); return performance.now(); })()`);
    await until(`document.querySelector('.vb-composer-input').value.includes('Ditado de')`, 'no transcript in the composer');

    const typed = await page<string>(`document.querySelector('.vb-composer-input').value`);
    const match = /^Ditado de (\d+\.\d+) s, pico (\d\.\d+)\.$/.exec(typed);
    expect(match, typed).not.toBeNull();
    // The microphone opens right after the press and keeps what it hears while the capture graph
    // is built (slowly on a loaded machine): the clip lasts from then to the second press.
    const seconds = Number(match![1]);
    const shortest = (stopped - recording) / 1000;
    const longest = (stopped - pressed) / 1000;
    const facts = `clip ${seconds} s, recording ${shortest}–${longest} s`;
    expect(seconds, facts).toBeGreaterThan(shortest - 0.2);
    expect(seconds, facts).toBeLessThan(longest + 0.2);
    // The mock microphone plays a tone: the clip is not silence.
    expect(Number(match![2])).toBeGreaterThan(0.01);
    expect(await logged('/api/voice/stt')).toHaveLength(1);
    expect(await page<string | null>(`document.querySelector('.vb-recording')`)).toBeNull();
    // The clip is made in a worker from a blob URL, which the page's policy must let run.
    const workerRuns = await app.browser.executeAsync(
      `const done = arguments[arguments.length - 1];
       const worker = new Worker(URL.createObjectURL(new Blob(['postMessage(6 * 7)'], { type: 'text/javascript' })));
       worker.onmessage = (event) => done(event.data);
       worker.onerror = () => done('refused');`,
    );
    expect(workerRuns).toBe(42);
    await page(`(() => {
      const input = document.querySelector('.vb-composer-input');
      Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value').set.call(input, '');
      input.dispatchEvent(new Event('input', { bubbles: true }));
    })()`);
  });

  it('reads a reply aloud through its phases, in order, and stops on demand', async () => {
    await send('Lê isto em voz alta. Uma frase. Mais outra. Depois a terceira. E a quarta. Quase no fim. Termina aqui.');
    await until(`${idle} && ${lastReply}.querySelector('button[aria-label="Ouvir"]')`, 'no Ouvir button on the reply');
    const asUser = { headers: { authorization: `Bearer ${token}` } };
    const [newest] = ((await (await fetch(`${serviceUrl}/api/conversations`, asUser)).json()) as { conversations: { id: string }[] })
      .conversations;
    const thread = (await (await fetch(`${serviceUrl}/api/conversations/${newest.id}`, asUser)).json()) as {
      messages: { role: string; content: { type: string; text?: string }[] }[];
    };
    const replyText = thread.messages
      .filter((m) => m.role === 'assistant')
      .at(-1)!
      .content.map((part) => part.text ?? '')
      .join('');
    const pieces = speechChunks(replyText);
    expect(pieces.length).toBeGreaterThan(2);

    // Every state the button goes through, noted from inside the page.
    await page(`(() => {
      window.__ouvir = [];
      const row = ${lastReply};
      const note = () => {
        const button = row.querySelector('button.vb-ouvir');
        const state = button.getAttribute('aria-label') + '|' + button.className + '|' + (row.querySelector('.vb-ouvir-estado')?.textContent ?? '');
        if (window.__ouvir.at(-1) !== state) window.__ouvir.push(state);
      };
      new MutationObserver(note).observe(row, { subtree: true, attributes: true, childList: true, characterData: true });
    })()`);
    // The voice service is starting: one "warming_up" answer, retried after 2 s.
    await control('/__test/fail', {
      path: '/api/voice/tts',
      status: 503,
      body: { error: 'A voz está a arrancar.', code: 'warming_up' },
      headers: { 'retry-after': '2' },
    });
    await clearLog();
    await page(`${lastReply}.querySelector('button[aria-label="Ouvir"]').click()`);
    await until(`${lastReply}.querySelector('.vb-ouvir-estado')?.textContent === 'A preparar a voz…'`, 'no "A preparar a voz…"');
    await until(`${lastReply}.querySelector('button.vb-ouvir.is-ativo:not(.is-a-preparar)')`, 'the audio did not start', 15_000);
    await until(`${lastReply}.querySelector('button[aria-label="Ouvir"]')`, 'the reading did not end', 30_000);

    const states = await page<string[]>(`window.__ouvir`);
    expect(states).toEqual([
      'Parar de ouvir|vb-action-btn vb-ouvir is-ativo is-a-preparar|',
      'Parar de ouvir|vb-action-btn vb-ouvir is-ativo is-a-preparar|A preparar a voz…',
      'Parar de ouvir|vb-action-btn vb-ouvir is-ativo|',
      'Ouvir|vb-action-btn vb-ouvir|',
    ]);
    const asked = (await logged('/api/voice/tts')).map((r) => (r.body as { text: string }).text);
    expect(asked).toEqual([pieces[0], ...pieces]);

    // Stopped while it plays: silent at once, and nothing more is asked of the service.
    await clearLog();
    await page(`${lastReply}.querySelector('button[aria-label="Ouvir"]').click()`);
    await until(`${lastReply}.querySelector('button.vb-ouvir.is-ativo:not(.is-a-preparar)')`, 'the audio did not start', 15_000);
    await page(`${lastReply}.querySelector('button[aria-label="Parar de ouvir"]').click()`);
    expect(await page<string>(`${lastReply}.querySelector('button.vb-ouvir').getAttribute('aria-label')`)).toBe('Ouvir');
    const askedBeforeStop = (await logged('/api/voice/tts')).length;
    await new Promise((done) => setTimeout(done, 1_500));
    expect((await logged('/api/voice/tts')).length).toBe(askedBeforeStop);
    expect(askedBeforeStop).toBeLessThan(pieces.length);
    expect(await page<string | null>(`${lastReply}.querySelector('.vb-ouvir-erro')?.textContent ?? null`)).toBeNull();
  });
});

// The machine as it is under the test display: no capture device at all.
describe('dictation without a microphone', () => {
  let app: AppSession;
  const { until, page } = threadPage(() => app);
  const error = `document.querySelector('.vb-composer-error')?.textContent`;

  beforeAll(async () => {
    const token = await createTestUser(`sem-micro-${Date.now()}@vebochat.test`, 'Teste Sem Micro');
    app = await startApp({ env: { VEBO_TEST_NO_MICROPHONE: '1' } });
    await signIn(app, token);
  });
  afterAll(async () => {
    await app?.close();
  });

  it('says in Portuguese that no microphone was found, until the user does something else', async () => {
    await clearLog();
    const pressMic = () => onElement(app.browser, 'button[aria-label="Ditar"]', (mic) => mic.click());
    await pressMic();
    await until(`${error}`, 'no message for the missing microphone');
    expect(await page<string>(error)).toBe(noMicrophoneText);
    expect(await page<boolean>(`!!document.querySelector('button[aria-label="Ditar"]') && !document.querySelector('.vb-recording')`)).toBe(true);
    expect(await logged('/api/voice/stt')).toEqual([]);

    // A new try says so again; typing in the box puts the message away.
    await pressMic();
    await until(`${error} === ${JSON.stringify(noMicrophoneText)}`, 'the second try said nothing');
    await onElement(app.browser, '.vb-composer-input', (composer) => composer.addValue('olá'));
    await until(`!document.querySelector('.vb-composer-error')`, 'the message stayed after typing');
  });
});
