import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { FakeService, jsonResponse } from '../../test/fake-service';
import { renderWithWork } from '../../test/work-render';
import { composerWorkStore } from './composer-work-store';
import { ConnectorChips, ConnectorPlusGroup, useWorkConnectors } from './connectors';
import { ConversationModeToggle } from './ConversationModeToggle';
import { TaskTemplateChips } from './TaskTemplateChips';

const connectors = [
  { id: 'gh', ligado: true, nome: 'GitHub' },
  { id: 'dr', ligado: true, nome: 'drive', servico: 'Drive', erro: 'x'.repeat(130) },
  { id: 'off', ligado: false, nome: 'Desligado' },
];

function Loaded() {
  const list = useWorkConnectors();
  return <p>{list === null ? 'a carregar' : list.map((c) => c.nome).join(',') || 'nenhum'}</p>;
}

describe('the Work pieces of the composer', () => {
  it('presses Work only in Work mode and reports the choice', () => {
    const onMode = vi.fn();
    const { rerender } = render(<ConversationModeToggle chatMode="help" onMode={onMode} />);
    const [chat, work] = screen.getAllByRole('button');
    expect([chat.getAttribute('aria-pressed'), work.getAttribute('aria-pressed')]).toEqual(['true', 'false']);
    fireEvent.click(work);
    expect(onMode).toHaveBeenCalledWith('work');
    rerender(<ConversationModeToggle chatMode="work" onMode={onMode} />);
    expect(screen.getByRole('button', { name: 'Work' }).getAttribute('aria-pressed')).toBe('true');
  });

  it('hands a template request to the composer each time its chip is clicked, images left out when asked', () => {
    render(<TaskTemplateChips comImagens={false} />);
    expect(screen.queryByRole('button', { name: /Criar imagens/ })).toBeNull();
    const chip = screen.getByRole('button', { name: /Monitorizar um site/ });
    fireEvent.click(chip);
    fireEvent.click(chip);
    expect(composerWorkStore.getState().paraOComposer).toMatchObject({ texto: 'Todos os dias às 9h, vê [https://…] e avisa-me se [o que mudar].' });
    expect(composerWorkStore.getState().paraOComposer!.n).toBeGreaterThanOrEqual(2);
  });

  it('shows the connected connectors only, with their errors, and collapses a full choice', () => {
    const onChange = vi.fn();
    render(<ConnectorChips conectores={connectors} selecionados={['gh']} onChange={onChange} />);
    const chips = screen.getAllByRole('button');
    expect(chips.map((chip) => [chip.textContent, chip.getAttribute('aria-pressed')])).toEqual([
      ['GitHub', 'true'],
      ['Drive', 'false'],
    ]);
    expect(chips[1].title).toBe(`Drive: falhou no último teste (${'x'.repeat(120)})`);
    fireEvent.click(chips[1]);
    expect(onChange).toHaveBeenCalledWith(null);
  });

  it('lists connectors in the plus menu as checkable items', () => {
    render(<ConnectorPlusGroup conectores={connectors} selecionados={null} onChange={() => {}} />);
    expect(screen.getAllByRole('menuitemcheckbox').map((item) => item.getAttribute('aria-checked'))).toEqual(['true', 'true']);
  });

  it('loads the connectors, and gives an empty list when the service fails', async () => {
    const service = new FakeService().on('GET', '/api/work/conectores', () => jsonResponse({ conectores: connectors }));
    renderWithWork(<Loaded />, service);
    expect(await screen.findByText('GitHub,drive,Desligado')).toBeTruthy();
    const failing = new FakeService().on('GET', '/api/work/conectores', () => jsonResponse({ error: 'x' }, { status: 500 }));
    renderWithWork(<Loaded />, failing);
    expect(await screen.findByText('nenhum')).toBeTruthy();
  });
});
