// The coding agent's engine in the real application: the page check opens a fixture project's page
// in the native headless browser, and a whole agent request runs against the stand-in service.
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { agentPageScript } from './agent-page/build';
import { createTestUser, repoRoot, serviceUrl, startApp, type AppSession } from './harness';

const page = `<!doctype html>
<html>
  <head>
    <meta charset="utf-8">
    <title>Loja de teste</title>
    <style>body { margin: 0 } .largo { width: calc(100vw + 2px); height: 10px }</style>
  </head>
  <body>
    <h1>Loja de teste</h1>
    <div class="largo"></div>
    <img src="falta.png" alt="">
    <canvas id="tela" width="100" height="50"></canvas>
    <script>
      document.getElementById('tela').getContext('2d');
      console.error('falhou a inicialização');
    </script>
  </body>
</html>
`;

interface ToolOutcome {
  output: string;
  isError?: boolean;
}

describe('the coding agent in the app', () => {
  let app: AppSession;
  let project: string;
  let script: string;

  beforeAll(async () => {
    project = realpathSync(mkdtempSync(join(tmpdir(), 'vebo-e2e-agent-')));
    writeFileSync(join(project, 'index.html'), page);
    script = await agentPageScript();
    const browser = process.getuid?.() === 0 ? resolve(repoRoot, 'tests/support/chromium-no-sandbox.sh') : '/usr/bin/chromium';
    app = await startApp({
      env: { VEBO_BROWSER: browser },
      prepare: (dataDir) => {
        mkdirSync(dataDir, { recursive: true, mode: 0o700 });
        writeFileSync(join(dataDir, 'code-roots.json'), JSON.stringify([project], null, 2), { mode: 0o600 });
      },
    });
    await app.browser.execute(script);
  }, 120_000);

  afterAll(async () => {
    await app?.close();
    if (project) rmSync(project, { recursive: true, force: true });
  });

  it('reports a console error, a 2 px overflow, a broken image and a blank canvas', async () => {
    const outcome = (await app.browser.executeAsync(
      (root: string, done: (value: unknown) => void) => {
        const agent = (window as unknown as { __veboAgent: { verPagina(root: string, args: unknown): Promise<unknown> } }).__veboAgent;
        agent.verPagina(root, { alvo: 'index.html', tamanhos: ['computador'], esperar_ms: 100 }).then(done, (error: unknown) => done({ output: String(error), isError: true }));
      },
      project,
    )) as ToolOutcome;
    const lines = outcome.output.split('\n');
    expect(outcome.isError, outcome.output).toBeUndefined();
    expect(lines[0]).toBe('Página: index.html');
    expect(lines[2]).toMatch(/^Computador \(1440×900\): carregou em \d+\.\d s · altura \d+ px$/);
    expect(lines).toContain('  ✗ Erros de JavaScript / consola (1):');
    expect(lines).toContain('    - falhou a inicialização');
    expect(lines).toContain('  ✗ Sai do ecrã na horizontal: a página tem 1442 px para 1440 px de ecrã — div.largo (0→1442 px)');
    expect(lines).toContain('  ✗ Imagens que não carregam: http://projeto.localhost/falta.png');
    expect(lines).toContain('  · Canvas 1 (2d, 100×50 px no ecrã): parece VAZIO: uma cor só');
    expect(lines).toContain('Título: Loja de teste');
    expect(lines.at(-1)).toBe('Nota: isto mede erros e o layout, não a fluidez — num browser sem ecrã o 3D pode correr em software.');
  }, 90_000);

  it('runs a request whose model reads a file and checks the page, then answers with the results', async () => {
    const token = await createTestUser('agente@vebochat.test', 'Agente');
    const request = '/ferramenta read_file {"path":"index.html","limit":1}\n/ferramenta ver_pagina {"alvo":"index.html","tamanhos":["telemovel"],"esperar_ms":100}';
    const outcome = (await app.browser.executeAsync(
      (options: Record<string, string>, done: (value: unknown) => void) => {
        const agent = (window as unknown as { __veboAgent: { runAgent(o: unknown): Promise<unknown> } }).__veboAgent;
        agent.runAgent(options).then(done, (error: unknown) => done({ failed: String(error) }));
      },
      { serverUrl: serviceUrl, token, root: project, request },
    )) as { events: { type: string; readOnly?: boolean }[]; messages: { role: string; content: string }[] };
    const types = outcome.events.map((e) => e.type);
    expect(types.slice(-1)).toEqual(['turn-end']);
    expect(outcome.events.filter((e) => e.type === 'tool-start').map((e) => e.readOnly)).toEqual([true, true]);
    const answer = outcome.messages.at(-1)!;
    expect(answer.role).toBe('assistant');
    expect(answer.content).toContain('- 1\t<!doctype html>');
    expect(answer.content).toContain('- Página: index.html\n\nTelemóvel (390×844)');
  }, 90_000);
});
