import { cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { Profiler, type ReactElement } from 'react';
import { describe, expect, it } from 'vitest';
import type { ModelClientOptions } from '../../agent/model-client';
import type { TurnModel } from '../../agent/types';
import type { AppShell } from '../../app/frame/shell';
import { call, scriptedModel, type ScriptedModel } from '../../test/fake-model';
import { fakeProject, projectRoot, type FakeProject } from '../../test/fake-project';
import type { Mirror, MirrorCommand, MirrorUpdate } from '../mirror/session-mirror';
import { refusalText } from '../tools/results';
import { CodeWorkspace, type CodeWorkspaceProps } from './CodeWorkspace';
import { sessionKey } from './saved-session';
import { loadSavedSession, saveSession } from './session-store';
import { busyFolderText } from './use-workspace-draft';
import type { SessionEntry } from './views/ProjectSidebar';

interface FakeMirror extends Mirror {
  pushes: MirrorUpdate[];
  batches: MirrorCommand[][];
  acknowledged: string[];
}

function fakeMirror(): FakeMirror {
  const mirror: FakeMirror = {
    id: 'r1',
    online: true,
    pushes: [],
    batches: [],
    acknowledged: [],
    start: async () => {},
    push: async (update) => void mirror.pushes.push(update),
    poll: async () => mirror.batches.shift() ?? [],
    handled: (id) => void mirror.acknowledged.push(id),
    end: async () => {},
  };
  return mirror;
}

const shell: AppShell = { activePath: '/code', user: { name: 'Rita Sousa', email: 'rita@x.pt' }, onNavigate: () => {}, onSignOut: () => {} };
const session = (id = 's1', cwd = projectRoot): SessionEntry => ({ id, cwd, title: 'sessão', at: 1 });

function setUp(files: Record<string, string> = { 'a.txt': 'um\n', 'b.txt': 'dois\n' }): FakeProject {
  const project = fakeProject(files);
  project.bridge
    .handle('code_environment', () => true)
    .handle('code_project_approved', () => true)
    .handle('code_forget_project', () => null);
  project.onCommand((command) => (command.startsWith('git ') ? { code: 0, stdout: 'principal\n' } : { stdout: 'ok' }));
  return project;
}

function workspace(model: TurnModel, mirror: Mirror, props: Partial<CodeWorkspaceProps> = {}) {
  const models: ModelClientOptions[] = [];
  const element = (
    <CodeWorkspace
      serverUrl="http://svc"
      token="t"
      user={shell.user}
      shell={shell}
      onUnauthorized={() => {}}
      account="rita@x.pt"
      computerId="pc1"
      session={session()}
      sessions={[]}
      registration={null}
      onOpenProject={() => {}}
      onSelectSession={() => {}}
      services={{
        createModel: (options) => (models.push(options), model),
        createMirror: () => mirror,
      }}
      {...props}
    />
  );
  return { element, models };
}

// A session's screen appears once its saved record has been read.
async function mount(element: ReactElement) {
  const result = render(element);
  await within(result.container).findByRole('textbox', { name: 'Tarefa para o Vebo Code' });
  return result;
}

const composer = (root: HTMLElement = document.body) => within(root).getByRole('textbox', { name: 'Tarefa para o Vebo Code' }) as HTMLTextAreaElement;
function send(text: string, root: HTMLElement = document.body) {
  fireEvent.change(composer(root), { target: { value: text } });
  fireEvent.keyDown(composer(root), { key: 'Enter' });
}
const approval = () => screen.findByRole('region', { name: 'A aguardar a tua aprovação' });
const answer = async (label: string) => fireEvent.click(within(await approval()).getByRole('button', { name: label }));
const idle = () => screen.findByRole('button', { name: 'Enviar tarefa' });

describe('CodeWorkspace', { timeout: 40_000 }, () => {
  it('asks one question at a time in order, and "Sempre nesta sessão" allows the edits after it', async () => {
    const project = setUp();
    const model: ScriptedModel = scriptedModel([
      { calls: [call('edit_file', { path: 'a.txt', old_string: 'um', new_string: 'UM' })] },
      { calls: [call('edit_file', { path: 'b.txt', old_string: 'dois', new_string: 'DOIS' }), call('bash', { command: 'npm test' })] },
      { text: 'Feito.' },
    ]);
    const mirror = fakeMirror();
    await mount(workspace(model, mirror).element);
    send('muda tudo');
    const first = await approval();
    expect(within(first).getByText('Editar a.txt')).toBeTruthy();
    expect(within(first).getByRole('button', { name: 'Sempre nesta sessão' }).title).toBe('Sim, e aceitar todas as edições nesta sessão');
    await answer('Sempre nesta sessão');
    await waitFor(async () => expect(within(await approval()).getByText('npm test')).toBeTruthy());
    expect(project.files.get('b.txt')).toBe('DOIS\n');
    expect(within(await approval()).getByText('Executar este comando?')).toBeTruthy();
    await answer('Aprovar');
    await screen.findByText('Feito.');
    expect(project.commands).toContain('npm test');
    expect(mirror.pushes.filter((p) => p.status === 'awaiting-approval').map((p) => p.pending?.summary)).toEqual(['Editar a.txt', 'npm test']);
    expect(mirror.pushes.at(-1)).toEqual({ status: 'done', pending: null });
    expect(screen.getAllByRole('button', { name: /^Ver a alteração a / }).map((b) => b.getAttribute('aria-label'))).toEqual([
      'Ver a alteração a a.txt',
      'Ver a alteração a b.txt',
    ]);
  });

  it('tells its host it works from the send on, while its mirror starts too, until the request ends', async () => {
    setUp();
    let started = () => {};
    const mirror = { ...fakeMirror(), start: () => new Promise<void>((done) => (started = done)) };
    const reports: [string, boolean][] = [];
    await mount(workspace(scriptedModel([{ text: 'Feito.' }]), mirror, { onSessionRunning: (id, working) => void reports.push([id, working]) }).element);
    send('olá');
    await waitFor(() => expect(reports).toEqual([['s1', false], ['s1', true]]));
    started();
    await screen.findByText('Feito.');
    await waitFor(() => expect(reports.at(-1)).toEqual(['s1', false]));
  });

  it('keeps the draft of a session whose workspace is unmounted until it is mounted again', async () => {
    setUp();
    const first = await mount(workspace(scriptedModel([]), fakeMirror()).element);
    fireEvent.change(composer(), { target: { value: 'meio escrito' } });
    first.unmount();
    await mount(workspace(scriptedModel([]), fakeMirror(), { session: session('s2') }).element);
    expect(composer().value).toBe('');
    cleanup();
    await mount(workspace(scriptedModel([]), fakeMirror()).element);
    expect(composer().value).toBe('meio escrito');
  });

  it('stopping refuses the waiting question and the ones behind it, and notes the stop', async () => {
    const project = setUp();
    const fetches = [call('fetch_url', { url: 'https://um.example/a' }), call('fetch_url', { url: 'https://dois.example/b' })];
    const model = scriptedModel([{ calls: fetches }, { text: 'nunca' }]);
    const mirror = fakeMirror();
    await mount(workspace(model, mirror).element);
    send('vai buscar');
    expect(within(await approval()).getByText('Ir buscar este URL?')).toBeTruthy();
    expect(mirror.pushes.filter((p) => p.status === 'awaiting-approval')).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name: 'Parar tarefa' }));
    await screen.findByText('Paraste a tarefa.');
    await idle();
    expect(model.requests).toHaveLength(1);
    expect(project.bridge.callsTo('code_fetch_url')).toEqual([]);
    expect(mirror.pushes.filter((p) => p.status === 'awaiting-approval')).toHaveLength(1);
    expect(mirror.pushes.at(-1)).toEqual({ status: 'done', pending: null });
  });

  it('keeps the draft when another workspace works in the folder, and sends once it ends', async () => {
    setUp();
    const first = await mount(workspace(scriptedModel([{ calls: [call('bash', { command: 'make' })] }, { text: 'primeiro feito' }]), fakeMirror()).element);
    const second = await mount(workspace(scriptedModel([{ text: 'segundo feito' }]), fakeMirror(), { session: session('s2') }).element);
    send('compila', first.container);
    await approval();
    send('outra coisa', second.container);
    expect(await within(second.container).findByText(busyFolderText)).toBeTruthy();
    expect(composer(second.container).value).toBe('outra coisa');
    await answer('Aprovar');
    await within(first.container).findByText('primeiro feito');
    fireEvent.keyDown(composer(second.container), { key: 'Enter' });
    await within(second.container).findByText('segundo feito');
  });

  it('renders nothing at a key unless the box turns blank or not; a starter fills it and a send empties it', async () => {
    setUp();
    const model = scriptedModel([{ text: 'Feito.' }]);
    let commits = 0;
    await mount(
      <Profiler id="workspace" onRender={() => commits++}>
        {workspace(model, fakeMirror(), { session: session('s-teclas') }).element}
      </Profiler>,
    );
    const sendButton = () => screen.getByRole('button', { name: 'Enviar tarefa' }) as HTMLButtonElement;
    const type = (text: string) => fireEvent.change(composer(), { target: { value: text } });
    type('a');
    expect(sendButton().disabled).toBe(false);
    const before = commits;
    for (let k = 2; k <= 40; k++) type('a'.repeat(k));
    expect(commits).toBe(before);
    type('   ');
    expect(sendButton().disabled).toBe(true);

    fireEvent.click(screen.getByRole('button', { name: 'Conhecer o projeto' }));
    expect(composer().value).toBe('Analisa a estrutura deste projeto e explica os pontos principais.');
    expect(document.activeElement).toBe(composer());
    fireEvent.keyDown(composer(), { key: 'Enter' });
    await screen.findByText('Feito.');
    expect(composer().value).toBe('');
    expect(model.requests).toHaveLength(1);
    expect(JSON.stringify(model.requests[0])).toContain('Analisa a estrutura deste projeto');
  });

  it('reopens a saved session with its interrupted subagents stopped, and numbers new changes after the saved ones', async () => {
    const project = setUp({ 'a.txt': 'novo\n' });
    await saveSession(
      sessionKey('rita@x.pt', 's1'),
      [
        { kind: 'user', text: 'pedido antigo' },
        { kind: 'mudanca', id: 'mud_7', caminho: 'a.txt', antes: 'velho\n', depois: 'novo\n', revertida: false },
        { kind: 'agent', agent: { id: 'g1', title: 'investigar', status: 'running', elapsedMs: 2000, inputTokens: 0, outputTokens: 0 } },
      ],
      [{ role: 'user', content: 'pedido antigo' }],
    );
    const model = scriptedModel([{ calls: [call('write_file', { path: 'c.txt', content: 'c' })] }, { text: 'ok' }]);
    await mount(workspace(model, fakeMirror()).element);
    expect(screen.getByText('pedido antigo')).toBeTruthy();
    const agent = screen.getByRole('region', { name: 'Agente: investigar' });
    expect(agent.textContent).toContain('Parado');
    expect(agent.textContent).toContain('Ver resultado');

    fireEvent.click(screen.getByRole('switch'));
    send('mais um');
    await screen.findByText('ok');
    expect(project.files.get('c.txt')).toBe('c');
    expect(model.requests[0].messages.map((m) => m.content)).toEqual(['pedido antigo', 'mais um']);

    // The saved change undoes its own file, not the new one; a second press meanwhile does
    // nothing, and the record holds the undo by the time the row shows it.
    const undo = screen.getAllByRole('button', { name: 'Desfazer' })[0];
    fireEvent.click(undo);
    fireEvent.click(undo);
    await screen.findByText('Desfeita');
    const saved = await loadSavedSession(sessionKey('rita@x.pt', 's1'));
    expect(saved!.items.find((item) => item.kind === 'mudanca' && item.id === 'mud_7')).toMatchObject({ revertida: true });
    expect(project.files.get('a.txt')).toBe('velho\n');
    expect(project.files.get('c.txt')).toBe('c');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('refuses to undo a change whose file was edited since', async () => {
    const project = setUp({ 'a.txt': 'mexido à mão\n' });
    await saveSession(sessionKey('rita@x.pt', 's1'), [{ kind: 'mudanca', id: 'mud_1', caminho: 'a.txt', antes: 'a\n', depois: 'b\n', revertida: false }], []);
    await mount(workspace(scriptedModel([]), fakeMirror()).element);
    fireEvent.click(screen.getByRole('button', { name: 'Desfazer' }));
    expect((await screen.findByRole('alert')).textContent).toContain('Não deu para desfazer a.txt: O ficheiro foi alterado entretanto.');
    expect(screen.getByRole('button', { name: 'Desfazer' })).toBeTruthy();
    expect(project.files.get('a.txt')).toBe('mexido à mão\n');
  });

  it('carries out the phone commands of a poll: a model change now, the message at the next poll', async () => {
    setUp();
    const model = scriptedModel([{ calls: [call('bash', { command: 'npm run build' })] }, { text: 'construído' }]);
    const mirror = fakeMirror();
    const { element, models } = workspace(model, mirror);
    await mount(element);
    mirror.batches.push([
      { id: 'k1', kind: 'model', model: 'zelto' },
      { id: 'k2', kind: 'message', text: 'constrói' },
    ]);
    await waitFor(() => expect(mirror.acknowledged).toEqual(['k1']));
    mirror.batches.push([{ id: 'k2', kind: 'message', text: 'constrói' }]);
    const question = await approval();
    expect(models[0].brand).toBe('zelto');
    const pending = mirror.pushes.findLast((p) => p.status === 'awaiting-approval')!.pending!;
    mirror.batches.push([
      { id: 'k3', kind: 'approve', approvalId: 'ap_outro' },
      { id: 'k4', kind: 'approve', approvalId: pending.id },
    ]);
    await screen.findByText('construído');
    expect(question.isConnected).toBe(false);
    expect(mirror.acknowledged).toEqual(['k1', 'k2', 'k3', 'k4']);
  });
});

describe('refusals reach the model', { timeout: 40_000 }, () => {
  it('tells the agent when the user refuses', async () => {
    setUp();
    const model = scriptedModel([{ calls: [call('bash', { command: 'npm publish' })] }, { text: 'percebido' }]);
    await mount(workspace(model, fakeMirror()).element);
    send('publica');
    await answer('Recusar');
    await screen.findByText('percebido');
    expect(model.requests[1].messages.at(-1)?.content).toBe(refusalText);
  });
});
