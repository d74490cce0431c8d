import { fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { FakeService, jsonResponse } from '../../../test/fake-service';
import { jpegBase64, stubObjectUrls } from '../../../test/images';
import { renderWithWork } from '../../../test/work-render';
import { normalisePendingAction } from '../../client/task-records';
import { ArgumentsView } from './ArgumentsView';
import { AuditLog, auditDetails } from './AuditLog';
import { PendingActionCard } from './PendingActionCard';
import { PlanApprovalCard } from './PlanApprovalCard';
import { QuestionCard } from './QuestionCard';
import { ScheduleProposalCard } from './ScheduleProposalCard';

const pending = (fields: Record<string, unknown>) => normalisePendingAction({ id: 'k1', site: 'https://www.loja.example', ...fields })!;

function renderCard(fields: Record<string, unknown>, props: { left?: number | null; screenshot?: string | null; busy?: boolean } = {}) {
  const onDecide = vi.fn();
  render(
    <PendingActionCard
      pending={pending(fields)}
      screenshot={props.screenshot ?? null}
      busy={props.busy ?? false}
      left={props.left ?? null}
      pausada={false}
      onDecide={onDecide}
    />,
  );
  return onDecide;
}

describe('PendingActionCard', { timeout: 20_000 }, () => {
  it('puts a risky click in the reinforced form, with the danger button and the details open', () => {
    const onDecide = renderCard({ action: 'click', label: 'Apagar conta', risk: 'high', riskReasons: ['Parece apagar algo.'], reason: 'Pediste para apagar.' }, { left: 75 });
    const card = screen.getByRole('group', { name: 'Confirmação reforçada' });
    expect(card.classList.contains('is-high')).toBe(true);
    expect(within(card).getByText('Queres mesmo clicar em «Apagar conta»?')).toBeTruthy();
    expect(within(card).getByText('loja.example · Expira em 1:15; sem resposta, a tarefa pára sem agir.')).toBeTruthy();
    expect(within(card).getByRole('listitem').textContent).toBe('Parece apagar algo.');
    expect(card.querySelector('details')!.open).toBe(true);
    expect(card.querySelector('details')!.textContent).toContain('Justificação do modelo (não verificada): Pediste para apagar.');
    const primary = screen.getByRole('button', { name: 'Sim, clicar em «Apagar conta»' });
    expect(primary.className).toBe('is-primary is-danger');
    fireEvent.click(primary);
    expect(onDecide).toHaveBeenCalledWith('approve', false);
  });

  it('turns the approve buttons off once the deadline has passed, but not "Recusar"', () => {
    const onDecide = renderCard({ action: 'fill', label: 'Nome', classe: 'escrita', currentOrigin: 'https://www.loja.example' }, { left: 0 });
    expect(screen.getByText('A aprovação expirou.', { exact: false })).toBeTruthy();
    expect((screen.getByRole('button', { name: 'Permitir' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('button', { name: 'Permitir sempre em loja.example' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Recusar' }));
    expect(onDecide).toHaveBeenCalledWith('deny', false);
  });

  it.each([
    ['a page of a writing action', { action: 'fill', label: 'Nome', classe: 'escrita', currentOrigin: 'https://www.loja.example' }, 'Permitir sempre em loja.example'],
    ['a site to open', { action: 'ferramenta', ferramenta: 'abrir_site', site: 'https://novo.example' }, 'Permitir sempre este site'],
    ['a writing connector tool', { action: 'ferramenta', ferramenta: 'criar', classe: 'escrita', currentOrigin: 'https://x.example', conector: { servidor: 'Agenda', ferramenta: 'criar' } }, 'Permitir sempre esta ferramenta'],
  ])('offers "allow always" for %s, and it approves with always', (_, fields, label) => {
    const onDecide = renderCard(fields);
    expect(screen.getAllByRole('button', { name: /^Permitir sempre/ }).map((b) => b.textContent)).toEqual([label]);
    fireEvent.click(screen.getByRole('button', { name: label }));
    expect(onDecide).toHaveBeenCalledWith('approve', true);
  });

  it('shows the screenshot with the target box, and enlarges it until Escape', async () => {
    stubObjectUrls();
    renderCard({ action: 'click', label: 'Comprar', highlight: [0.1, 0.2, 0.3, 0.05] }, { screenshot: jpegBase64 });
    const image = (await screen.findByAltText('Zona da página onde a ação vai acontecer')) as HTMLImageElement;
    expect(image.src).toBe('blob:image-1');
    const box = image.parentElement!.querySelector<HTMLElement>('.vb-work-captura-alvo')!;
    expect([box.style.left, box.style.top, box.style.width, box.style.height]).toEqual(['10%', '20%', '30%', '5%']);
    fireEvent.click(screen.getByRole('button', { name: 'Ampliar a captura' }));
    const dialog = screen.getByRole('dialog', { name: 'Captura ampliada' });
    expect(await within(dialog).findByAltText('Captura do browser ampliada')).toBeTruthy();
    expect(document.activeElement).toBe(within(dialog).getByRole('button', { name: 'Fechar' }));
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('shows a connector call with its arguments and masked count, and a command to run', () => {
    renderCard({
      action: 'ferramenta',
      ferramenta: 'enviar',
      classe: 'externo',
      conector: { servidor: 'Correio', curado: true, ferramenta: 'enviar', argumentos: '{"para":"a@b.pt","chave":"••••••"}', mascarados: 1 },
    });
    const details = document.querySelector('details')!;
    expect(details.open).toBe(true);
    expect(details.textContent).toContain('CorreioCatálogo VeboChatEnvia ou altera dados no serviço');
    expect(details.textContent).toContain('1 valor sensível tapado aqui — o serviço recebe o valor verdadeiro.');
    expect(within(details).getByLabelText('valor tapado')).toBeTruthy();
    expect(details.textContent).not.toContain('Página atual');
  });
});

describe('ArgumentsView', { timeout: 20_000 }, () => {
  const shown = (json: string) => {
    const { container, unmount } = render(<ArgumentsView json={json} />);
    const text = container.textContent;
    const nested = [...container.querySelectorAll('summary')].map((s) => s.textContent);
    unmount();
    return { text, nested };
  };
  it.each([
    ['text that is not JSON, raw', 'não é {json', 'não é {json', []],
    ['three strings inline, quoted', '{"cores":["a","b","c"]}', 'cores["a", "b", "c"]', []],
    ['nine numbers as entries', '{"n":[1,2,3,4,5,6,7,8,9]}', 'n9 itens[0]1[1]2[2]3[3]4[4]5[5]6[6]7[7]8[8]9', ['9 itens']],
    ['a list with a masked member as entries', '["x","••••••"]', '[0]"x"[1] tapado', []],
    ['empty containers', '{"a":[],"b":{}}', 'a[]b{}', []],
    ['a nested object folded with its count', '{"morada":{"rua":"Sol","n":1,"ok":true,"x":null}}', 'morada4 camposrua"Sol"n1oktruexnull', ['4 campos']],
    ['a single field and a single item, each folded', '{"a":{"b":[{"c":1}]}}', 'a1 campob1 item[0]1 campoc1', ['1 campo', '1 item', '1 campo']],
    ['a top-level scalar', '"olá"', '"olá"', []],
  ])('%s', (_, json, text, nested) => {
    expect(shown(json)).toEqual({ text, nested });
  });
});

describe('QuestionCard', { timeout: 20_000 }, () => {
  it('answers with an option, or with a typed text that is cleared only once sent', async () => {
    const onResponder = vi.fn().mockResolvedValueOnce(true).mockResolvedValueOnce(false).mockResolvedValueOnce(true);
    render(<QuestionCard pergunta={{ id: 'p1', texto: 'Que cor?', opcoes: ['Azul', 'Verde'] }} busy={false} onResponder={onResponder} />);
    expect(screen.getByRole('form', { name: 'Que cor?' })).toBeTruthy();
    fireEvent.click(within(screen.getByRole('group', { name: 'Respostas sugeridas' })).getByRole('button', { name: 'Verde' }));
    expect(onResponder).toHaveBeenLastCalledWith('Verde');
    const field = screen.getByRole('textbox', { name: 'A tua resposta' }) as HTMLInputElement;
    expect(field.placeholder).toBe('Ou escreve a tua resposta…');
    expect((screen.getByRole('button', { name: 'Responder' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.change(field, { target: { value: 'Vermelho' } });
    fireEvent.click(screen.getByRole('button', { name: 'Responder' }));
    await waitFor(() => expect(onResponder).toHaveBeenLastCalledWith('Vermelho'));
    expect(field.value).toBe('Vermelho');
    fireEvent.click(screen.getByRole('button', { name: 'Responder' }));
    await waitFor(() => expect(field.value).toBe(''));
  });
});

describe('PlanApprovalCard', { timeout: 20_000 }, () => {
  const plan = (n: number) => Array.from({ length: n }, (_, i) => ({ content: `Passo ${i + 1}`, status: 'pending' as const }));
  const setup = (steps: number) => {
    const onResponder = vi.fn().mockResolvedValue(true);
    const view = render(<PlanApprovalCard pergunta={{ id: 'q', texto: 'Começo assim?', origem: 'plano' }} plano={plan(steps)} busy={false} onResponder={onResponder} />);
    return { onResponder, view };
  };

  it('starts with "Começar", which takes the focus when nothing else has it', () => {
    const { onResponder } = setup(2);
    const start = screen.getByRole('button', { name: 'Começar' });
    expect(document.activeElement).toBe(start);
    fireEvent.click(start);
    expect(onResponder).toHaveBeenCalledWith('Começar');
  });

  it('edits up to eight steps and sends the revised plan, blank steps left out', async () => {
    const { onResponder } = setup(7);
    fireEvent.click(screen.getByRole('button', { name: 'Editar o plano' }));
    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'Passo 1' }));
    fireEvent.click(screen.getByRole('button', { name: 'Acrescentar um passo' }));
    expect(screen.queryByRole('button', { name: 'Acrescentar um passo' })).toBeNull();
    expect((screen.getByRole('textbox', { name: 'Passo 8' }) as HTMLInputElement).maxLength).toBe(120);
    fireEvent.change(screen.getByRole('textbox', { name: 'Passo 8' }), { target: { value: '  Enviar   o resumo ' } });
    fireEvent.change(screen.getByRole('textbox', { name: 'Passo 2' }), { target: { value: '   ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Tirar o passo 7' }));
    fireEvent.click(screen.getByRole('button', { name: 'Enviar alterações' }));
    await waitFor(() => expect(onResponder).toHaveBeenCalledWith('Plano revisto:\n- Passo 1\n- Passo 3\n- Passo 4\n- Passo 5\n- Passo 6\n- Enviar o resumo'));
    await waitFor(() => expect(screen.getByRole('button', { name: 'Começar' })).toBeTruthy());
  });

  it('cannot send a plan of blank steps, and "Cancelar" brings the plan back', () => {
    setup(1);
    fireEvent.click(screen.getByRole('button', { name: 'Editar o plano' }));
    fireEvent.change(screen.getByRole('textbox', { name: 'Passo 1' }), { target: { value: ' ' } });
    expect((screen.getByRole('button', { name: 'Enviar alterações' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole('button', { name: 'Cancelar' }));
    fireEvent.click(screen.getByRole('button', { name: 'Editar o plano' }));
    expect((screen.getByRole('textbox', { name: 'Passo 1' }) as HTMLInputElement).value).toBe('Passo 1');
  });
});

describe('ScheduleProposalCard', { timeout: 20_000 }, () => {
  const evento = { seq: 4, tipo: 'agendamento', em: '', id: 'ag1', titulo: 'Preços', descricao: 'Todos os dias às 9h', fusoHorario: 'Europe/Paris' };

  it('keeps both buttons and shows the refusal when the service will not confirm', async () => {
    const service = new FakeService().on('PATCH', '/api/work/schedules/ag1', () => jsonResponse({ error: 'Já tens 5 tarefas agendadas ativas.' }, { status: 409 }));
    renderWithWork(<ScheduleProposalCard evento={evento} />, service);
    expect(screen.getByRole('group', { name: 'Tarefa agendada proposta' }).textContent).toContain(
      'O agente propôs repetir esta tarefa: Preços — todos os dias às 9h (Europe/Paris).',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Confirmar agendamento' }));
    expect((await screen.findByRole('alert')).textContent).toBe('Já tens 5 tarefas agendadas ativas.');
    expect(service.requests.find((r) => r.method === 'PATCH')?.body).toEqual({ estado: 'ativo' });
    expect(screen.getByRole('button', { name: 'Confirmar agendamento' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Descartar' })).toBeTruthy();
  });

  it('discards the proposal by deleting the schedule', async () => {
    const service = new FakeService().on('DELETE', '/api/work/schedules/ag1', () => new Response(null, { status: 204 }));
    renderWithWork(<ScheduleProposalCard evento={{ ...evento, fusoHorario: 'Europe/Lisbon' }} />, service);
    expect(screen.getByRole('group').textContent).toContain('— todos os dias às 9h.');
    fireEvent.click(screen.getByRole('button', { name: 'Descartar' }));
    expect((await screen.findByRole('status')).textContent).toBe('Proposta descartada.');
    expect(screen.queryByRole('button')).toBeNull();
  });
});

describe('AuditLog', { timeout: 20_000 }, () => {
  it.each([
    [{ kind: 'decision', decision: 'approve', by: 'revisor', action: 'click', text: 'Comprar' }, 'aprovada · revisor automático · clique · Comprar'],
    [{ kind: 'decision', decision: 'approve', by: 'site', always: 'https://loja.pt' }, 'aprovada · "permitir sempre" · sempre em https://loja.pt'],
    [{ kind: 'decision', decision: 'escalate', by: 'humano' }, 'escalada para ti · tu'],
    [{ kind: 'decision', decision: 'expired' }, 'expirou'],
    [{ kind: 'result', action: 'fill', url: 'https://a.pt/f', value: 'Ana', executed: false, error: 'Campo fechado' }, 'preenchimento · https://a.pt/f · "Ana" · não executada · Campo fechado'],
    [{ kind: 'observe', action: 'scroll', text: 12, reason: { porque: 'ver' }, message: 'ok', error: 'ignorado' }, 'scroll · 12 · {"porque":"ver"} · ok'],
  ])('details of %j', (entry, details) => {
    expect(auditDetails(entry)).toBe(details);
  });

  it('lists the entries with their labels and times, or says why there are none', () => {
    const { rerender } = render(<AuditLog entradas={[]} aCorrer />);
    expect(screen.getByText(/^Ainda não há ações registadas/)).toBeTruthy();
    rerender(<AuditLog entradas={[]} />);
    expect(screen.getByText('Esta execução terminou sem ler páginas nem fazer ações.')).toBeTruthy();
    const at = new Date(2026, 2, 2, 9, 5, 7).toISOString();
    rerender(<AuditLog entradas={[{ kind: 'observe', at, url: 'https://a.pt' }, { kind: 'fim', at: 'ontem' }, 'lixo']} />);
    const items = within(screen.getByRole('list', { name: 'Registo da tarefa' })).getAllByRole('listitem');
    expect(items.map((item) => item.textContent)).toEqual(['Leitura da página09:05:07https://a.pt', 'fim']);
  });
});
