// The local agent's own work per step beside the native work_observe, in one run of the real app:
// the task window reads a page of 5,000 interactive elements (in 100 forms) and 150,000
// characters of text, then the page validates that reading, redacts it, builds the model's view
// and trims the conversation. Target: the app's work at most 10 % of work_observe.
// Needs the build with the test hooks (its test site) and a display: npm run bench:work-local.
import { callThroughDoor } from '../../tests/e2e/door.ts';
import { existsSync } from 'node:fs';
import { resolve } from 'node:path';

const repo = resolve(import.meta.dirname, '../..');
process.env.VEBO_APP_BINARY ??= resolve(repo, 'build-test/vebochat');
const { startApp } = await import('../../tests/e2e/harness.ts');
const { startTestSite, withTestHooks } = await import('../../tests/e2e/test-site.ts');
const { pageScript } = await import('../../tests/e2e/agent-page/build.ts');

// The same page as the native task-browser benchmark.
function catalogue(): string {
  const paragraphs: string[] = [];
  for (let p = 0, chars = 0; chars < 150_000; p++) {
    paragraphs.push(`Parágrafo ${p} com a descrição do produto, das suas medidas, cores e condições de entrega.`);
    chars += Buffer.byteLength(paragraphs.at(-1)!);
  }
  let html = '<!doctype html><meta charset="utf-8"><title>Catálogo</title><body>';
  let next = 0;
  for (let form = 0, element = 0; form < 100; form++) {
    html += `<form action="/f${form}">`;
    for (let i = 0; i < 50; i++, element++) {
      const n = String(element);
      html += [`<a href="/p/${n}">Produto ${n}</a>`, `<button type="button">Comprar ${n}</button>`, `<input name="q${n}" placeholder="Campo ${n}">`, `<label><input type="checkbox" name="c${n}"> Opção ${n}</label>`][element % 4];
    }
    html += '</form>';
    for (let k = 0; k < Math.floor(paragraphs.length / 100) + 1 && next < paragraphs.length; k++) html += `<p>${paragraphs[next++]}</p>`;
  }
  return html;
}

if (!existsSync(process.env.VEBO_APP_BINARY) || !withTestHooks) {
  console.log(`skipped: ${process.env.VEBO_APP_BINARY} is not a build with the test hooks (make test builds one)`);
  process.exit(0);
}

const site = await startTestSite({ 'catalogo.html': catalogue() });
const app = await startApp({ env: site.env });
try {
  await app.browser.execute(await pageScript(new URL('./work-local-step-page.ts', import.meta.url)));
  await app.browser.execute(`window.__door = ${callThroughDoor}`);
  const rows = (await app.browser.executeAsync((done: (rows: unknown) => void) => {
    const door = (window as unknown as { __door: (cmd: string, args: unknown) => Promise<{ ok?: unknown; err?: string }> }).__door;
    const post = (cmd: string, args: unknown) => door(cmd, args);
    const step = (window as unknown as { __veboStep: { time(answer: unknown, reps: number): number } }).__veboStep;
    void (async () => {
      const started = await post('work_start', { url: 'https://shop.vebo-test.example/catalogo.html', sites: [] });
      if (started.err) return done(started.err);
      const rows: [number, number][] = [];
      for (let run = 0; run < 8; run++) {
        const t0 = performance.now();
        const answer = await post('work_observe', { id: started.ok });
        const observeMs = performance.now() - t0;
        if (answer.err) return done(answer.err);
        rows.push([observeMs, step.time(answer.ok, 10)]);
      }
      await post('work_stop', { id: started.ok });
      done(rows);
    })();
  })) as [number, number][] | string;
  if (typeof rows === 'string') throw new Error(rows);
  for (const [observe, own] of rows.slice(1)) {
    console.log(`work_observe ${observe.toFixed(0).padStart(4)} ms · app's own work ${own.toFixed(2).padStart(6)} ms · ${((own / observe) * 100).toFixed(2)} %`);
  }
  const ratios = rows.slice(1).map(([observe, own]) => own / observe);
  console.log(`app's work / work_observe: ${(Math.min(...ratios) * 100).toFixed(2)}–${(Math.max(...ratios) * 100).toFixed(2)} % (target ≤ 10 %)`);
} finally {
  await app.close();
  site.close();
}
