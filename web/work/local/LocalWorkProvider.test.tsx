import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { installFakeBridge, removeFakeBridge } from '../../test/fake-bridge';
import { call, scriptedModel, type TurnScript } from '../../test/fake-model';
import { fakeWorkBridge, pageElement, type FakeWorkBridge } from '../../test/fake-work-bridge';
import { ApprovalCard } from './ApprovalCard';
import type { LocalWorkState } from './local-task-state';
import { LocalWorkPanel } from './LocalWorkPanel';
import { LocalWorkProvider, useLocalWork } from './LocalWorkProvider';

const observe = { calls: [call('work_observe')] };
const act1 = { calls: [call('work_act', { action: 'click', target: 0, reason: 'Avançar.' })] };
const task = 'Marca presença em https://loja.example/p e paga em https://pagar.example.';

function setup(script: TurnScript[] = [observe, act1, { text: 'Feito: [Loja](https://10.0.0.1/x)' }], bridge: FakeWorkBridge = fakeWorkBridge()) {
  installFakeBridge();
  const model = scriptedModel(script);
  const state: { current: LocalWorkState | null } = { current: null };
  const Probe = () => ((state.current = useLocalWork()), null);
  const shell = { onNavigate: vi.fn() };
  const view = render(
    <LocalWorkProvider serverUrl="http://service" token="t" bridge={bridge} createModel={() => model}>
      <Probe />
      <LocalWorkPanel shell={shell} />
      <ApprovalCard />
    </LocalWorkProvider>,
  );
  const send = (text = task) => {
    fireEvent.change(screen.getByLabelText('Mensagem para o VeboWork'), { target: { value: text } });
    fireEvent.click(screen.getByRole('button', { name: 'Enviar tarefa' }));
  };
  const inlineCard = () => screen.findByRole('group', { name: 'Aprovar ação do VeboWork' });
  return { bridge, model, state: () => state.current!, shell, view, send, inlineCard };
}

// Whole runs with real timers: slow on a loaded machine, so they get more than the default 5 s.
describe('the local task panel', { timeout: 20_000 }, () => {
  it('starts a task at the first address, asks on the card and shows the result', async () => {
    const { bridge, send, inlineCard, state } = setup();
    send();
    expect((screen.getByLabelText('Mensagem para o VeboWork') as HTMLTextAreaElement).disabled).toBe(true);
    expect(screen.getByRole('button', { name: 'Parar tarefa' })).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Enviar tarefa' })).toBeNull();
    const card = await inlineCard();
    expect(screen.getByRole('alertdialog', { name: 'Aprovar ação do VeboWork' })).toBeTruthy();
    expect(screen.getByRole('status').textContent).toBe('À espera da tua aprovação.');
    expect(within(card).getByText('Clicar:', { exact: false }).textContent).toBe('Clicar: Botão');
    fireEvent.click(within(card).getByRole('button', { name: 'Permitir uma vez' }));
    await waitFor(() => expect(state().status).toBe('completed'));
    expect(bridge.callsTo('start')).toEqual([['https://loja.example/p', ['https://pagar.example']]]);
    expect(bridge.callsTo('execute')).toEqual([['work-1', '11', true]]);
    expect(screen.getByText('Conteúdo obtido das páginas pelo VeboWork. Confirma os links e os dados antes de os usar.')).toBeTruthy();
    expect(screen.queryByRole('link', { name: 'Loja' })).toBeNull();
    expect(screen.getByText('2 passos no browser')).toBeTruthy();
    expect(screen.getByText(task, { selector: '.vb-bubble-user' })).toBeTruthy();
  });

  it('refuses to start without an https address or outside the desktop', async () => {
    const { send, bridge } = setup();
    send('Vê http://loja.example e http://b.example');
    expect(screen.getByRole('alert').textContent).toBe('Inclui o endereço https:// do site no pedido.');
    removeFakeBridge();
    send();
    expect(screen.getByRole('alert').textContent).toBe('Para executar tarefas, abre o VeboWork na aplicação desktop. Esta página é uma pré-visualização.');
    expect(bridge.calls).toEqual([]);
  });

  it('ends a refused task as failed and closes its window', async () => {
    const { bridge, send, inlineCard, state } = setup();
    send();
    fireEvent.click(within(await inlineCard()).getByRole('button', { name: 'Recusar' }));
    await waitFor(() => expect(state().status).toBe('failed'));
    expect(state().error).toBe('Ação recusada. A tarefa foi parada.');
    expect(bridge.callsTo('execute')).toEqual([['work-1', '11', false]]);
    expect(bridge.callsTo('stop')).toContainEqual(['work-1']);
  });

  it('stops a task whose card waits; an allow given afterwards does nothing', async () => {
    const { bridge, send, inlineCard, state } = setup();
    send();
    const card = await inlineCard();
    const decide = state().decide;
    fireEvent.click(within(card).getByRole('button', { name: 'Parar tarefa' }));
    expect(screen.queryByRole('group', { name: 'Aprovar ação do VeboWork' })).toBeNull();
    act(() => decide(true));
    await waitFor(() => expect(state().status).toBe('stopped'));
    expect(bridge.callsTo('execute').map(([, , approve]) => approve)).toEqual([false]);
    expect(bridge.callsTo('stop')[0]).toEqual(['work-1']);
  });

  it('keeps the running task when another start comes, and shows a failed stop', async () => {
    const bridge = fakeWorkBridge();
    const { send, inlineCard, state } = setup(undefined, bridge);
    send();
    await inlineCard();
    act(() => state().start({ goal: 'outra', url: 'https://outra.example/' }));
    expect(state().goal).toBe(task);
    bridge.fail('stop', 'Browser fechado.');
    act(() => state().stop());
    await waitFor(() => expect(state().error).toBe('Não foi possível fechar o browser. Fecha a janela VeboWork.'));
    expect(bridge.callsTo('start')).toHaveLength(1);
  });

  it('stops a task still running after ten minutes', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] });
    const bridge = fakeWorkBridge();
    const release = bridge.hold('observe');
    const { send, state } = setup([observe, { text: 'x' }], bridge);
    send();
    await vi.waitFor(() => expect(bridge.callsTo('observe')).toHaveLength(1));
    // The wait above may have moved the clock a little already.
    act(() => void vi.advanceTimersByTime(9 * 60 * 1000));
    expect(state().status).toBe('running');
    act(() => void vi.advanceTimersByTime(60 * 1000));
    expect(state().status).toBe('stopping');
    release();
    await vi.waitFor(() => expect(state().status).toBe('stopped'));
    expect(bridge.callsTo('stop')[0]).toEqual(['work-1']);
  });

  it('stops the task and its window when the provider goes away', async () => {
    const { bridge, send, inlineCard, view } = setup();
    send();
    await inlineCard();
    view.unmount();
    expect(bridge.callsTo('stop')).toContainEqual(['work-1']);
  });

  it('navigates to the cloud tasks, and closes when embedded', () => {
    const { shell } = setup();
    expect(screen.queryByRole('button', { name: 'Fechar VeboWork' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Cloud ↗' }));
    expect(shell.onNavigate).toHaveBeenCalledWith('/work');
    const onClose = vi.fn();
    render(
      <LocalWorkProvider serverUrl="http://service" token="t">
        <LocalWorkPanel shell={shell} embedded onClose={onClose} />
      </LocalWorkProvider>,
    );
    fireEvent.click(screen.getByRole('button', { name: 'Fechar VeboWork' }));
    expect(onClose).toHaveBeenCalled();
  });

  it('renders nothing outside a provider', () => {
    const { container } = render(
      <>
        <LocalWorkPanel shell={{ onNavigate: () => {} }} />
        <ApprovalCard />
      </>,
    );
    expect(container.innerHTML).toBe('');
  });
});

describe('the approval card', { timeout: 20_000 }, () => {
  async function cardFor(element: Record<string, unknown>, forms: unknown[] = []) {
    const bridge = fakeWorkBridge();
    bridge.showPage({ elements: [pageElement(element)], forms });
    const { send, inlineCard } = setup(undefined, bridge);
    send();
    return inlineCard();
  }

  it('shows a form submit with its listed fields', async () => {
    const card = await cardFor({ submit: true, method: 'get', form: 0, href: 'https://loja.example/procurar', text: 'Procurar', name: 'Procurar' }, [
      { action: 'https://loja.example/procurar', method: 'get', sensitive: false, fields: [{ label: 'q', value: 'sapatos' }, { label: 'pagina', value: '' }] },
    ]);
    expect(card.className).toBe('vb-work-approval-card is-inline is-high-risk');
    expect(within(card).getByText('Enviar formulário:', { exact: false })).toBeTruthy();
    const terms = [...card.querySelectorAll('dt')].map((dt) => `${dt.textContent}=${dt.nextElementSibling?.textContent}`);
    expect(terms).toEqual([
      'Texto visível=Procurar',
      'Nome acessível=Procurar',
      'Página atual=https://loja.example/',
      'Destino (GET)=https://loja.example/procurar',
      'Formulário · destino=https://loja.example/procurar',
      'q=sapatos',
      'pagina=(vazio)',
      'Justificação do modelo (não verificada)=Avançar.',
    ]);
    expect(within(card).getByRole('button', { name: 'Sim, enviar formulário' })).toBeTruthy();
  });

  it('warns of a link to another of the task sites', async () => {
    const card = await cardFor({ kind: 'link', tag: 'a', href: 'https://parceiro.example/x', method: 'get', text: 'Continuar', name: 'Continuar' });
    expect(within(card).getByText('Confirmação reforçada')).toBeTruthy();
    expect(within(card).getByText('Abre outro site: https://parceiro.example.')).toBeTruthy();
    expect(within(card).getByText('https://parceiro.example/x · outro site: https://parceiro.example')).toBeTruthy();
    expect(within(card).getByRole('button', { name: 'Sim, abrir outro site' })).toBeTruthy();
  });
});
