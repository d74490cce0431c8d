import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { autoAdvanceMs } from './QuestionsBlock';
import { allNamed, blockElement, type BlockSetting, labelled, named, renderBlock } from '../../test/render-block';

function live(body: unknown, setting: BlockSetting = {}) {
  const enviar = vi.fn();
  const view = renderBlock(body, { interaction: { interativo: true, enviar }, ...setting });
  return { ...view, enviar };
}

const click = (name: string | RegExp) => fireEvent.click(named(name));
// Survey options are radio buttons or check boxes drawn as buttons.
const pick = (name: string) => fireEvent.click(allNamed(name, 'radio')[0] ?? named(name, 'checkbox'));

describe('choice', () => {
  const choice = { type: 'choice', question: 'O que bebes?', options: ['chá', 'café', 'água'], multiple: true };

  it.each([
    [{}, 'O que bebes? chá e café'],
    [{ reply: 'Quero {escolha}, obrigado. {escolha}!' }, 'Quero chá e café, obrigado. chá e café!'],
    [{ reply: 'Sem marca' }, 'O que bebes? chá e café'],
  ])('sends the choice in option order (%j)', (extra, sent) => {
    const { enviar } = live({ ...choice, ...extra });
    fireEvent.click(labelled('café'));
    fireEvent.click(labelled('chá'));
    click('Confirmar');
    expect(enviar).toHaveBeenCalledWith(sent);
  });

  it('sends once and shows it sent; a single choice replaces the last one', () => {
    const { enviar } = live({ ...choice, multiple: false, submit: 'Escolher' });
    const submit = named('Escolher');
    expect(submit).toHaveProperty('disabled', true);
    fireEvent.click(labelled('chá'));
    fireEvent.click(labelled('água'));
    fireEvent.click(submit);
    fireEvent.click(submit);
    expect(enviar).toHaveBeenCalledTimes(1);
    expect(enviar).toHaveBeenCalledWith('O que bebes? água');
    expect(submit.textContent).toBe(' Enviado');
    expect(submit).toHaveProperty('disabled', true);
    expect(labelled('chá')).toHaveProperty('disabled', true);
  });

  it('is read-only outside the last message', () => {
    renderBlock(choice);
    expect(screen.queryByRole('button')).toBeNull();
    expect(labelled('chá')).toHaveProperty('disabled', true);
  });

  it('keeps its sent form after a newer message takes the last place', () => {
    const enviar = vi.fn();
    const { rerender } = render(blockElement(choice, { interaction: { interativo: true, enviar } }));
    fireEvent.click(labelled('chá'));
    click('Confirmar');
    rerender(blockElement(choice, { interaction: { interativo: false } }));
    expect(screen.getByRole('button').textContent).toBe(' Enviado');
  });
});

describe('form', () => {
  const form = {
    type: 'form',
    fields: [
      { label: 'Idade', unit: 'anos', required: true },
      { label: 'Notas', kind: 'textarea' },
      { label: 'Cores', kind: 'checkbox', options: ['azul', 'verde', 'rosa'] },
      { label: 'Nota', kind: 'scale', min: 1, max: 3 },
    ],
  };

  it('sends the answered fields only, check boxes in option order', () => {
    const { enviar } = live(form);
    const submit = named('Enviar respostas');
    expect(submit).toHaveProperty('disabled', true);
    fireEvent.change(labelled(/Idade/), { target: { value: ' 30 ' } });
    fireEvent.click(labelled('rosa'));
    fireEvent.click(labelled('azul'));
    fireEvent.click(named('2'));
    expect(named('2').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(submit);
    expect(enviar).toHaveBeenCalledWith('As minhas respostas\n- Idade: 30 anos\n- Cores: azul e rosa\n- Nota: 2');
  });

  it('sends with Enter in a one-line field only when complete', () => {
    const { enviar } = live({ ...form, title: 'Perfil' });
    const age = labelled(/Idade/);
    fireEvent.submit(age);
    expect(enviar).not.toHaveBeenCalled();
    fireEvent.change(age, { target: { value: '30' } });
    fireEvent.submit(age);
    expect(enviar).toHaveBeenCalledWith('Perfil\n- Idade: 30 anos');
  });

  it('shows disabled fields while streaming and a summary outside the last message', () => {
    const { container } = renderBlock(form, { streaming: true });
    expect(container.querySelector('form.vb-ui-form')).not.toBeNull();
    expect(labelled(/Idade/)).toHaveProperty('disabled', true);
    expect((allNamed('Enviar respostas')[0] ?? null)).toBeNull();
    const summary = renderBlock(form).container;
    expect([...summary.querySelectorAll('.vb-ui-resumo li')].map((li) => li.textContent)).toEqual([
      'Idade (anos)—',
      'Notas—',
      'Cores—',
      'Nota—',
    ]);
  });
});

describe('questions', () => {
  const survey = {
    type: 'questions',
    title: 'Inquérito',
    questions: [
      { question: 'Bebida?', options: ['chá', 'café'], other: true },
      { question: 'Frutas?', kind: 'multi', options: ['a', 'b2'], other: true },
      { question: 'Peso?', kind: 'number', unit: 'kg', optional: true },
      { question: 'Nota?', kind: 'scale', min: 1, max: 3 },
    ],
  };
  const counter = () => document.querySelector('.vb-ui-wizard-conta')?.textContent;

  it('walks the pages, moving on by itself after a choice but not after "Outra…"', async () => {
    vi.useFakeTimers();
    const { enviar } = live(survey);
    pick('chá');
    await act(async () => vi.advanceTimersByTime(autoAdvanceMs - 1));
    expect(counter()).toBe('Pergunta 1 de 4');
    await act(async () => vi.advanceTimersByTime(1));
    expect(counter()).toBe('Pergunta 2 de 4');

    pick('a');
    pick('Outra…');
    fireEvent.change(screen.getByPlaceholderText('Escreve aqui'), { target: { value: ' b ' } });
    await act(async () => vi.advanceTimersByTime(1000));
    expect(counter()).toBe('Pergunta 2 de 4');
    click(/Seguinte/);

    // An optional question without an answer offers to skip it, and no "Seguinte".
    expect((allNamed(/Seguinte/)[0] ?? null)).toBeNull();
    click(/Saltar/);
    pick('3');
    await act(async () => vi.advanceTimersByTime(autoAdvanceMs));
    expect(counter()).toBe('Rever as respostas');
    const answers = [...document.querySelectorAll('.vb-ui-resumo strong')].map((e) => e.textContent);
    expect(answers).toEqual(['chá', 'a e b', 'Sem resposta', '3']);

    click('Enviar respostas');
    expect(enviar).toHaveBeenCalledWith('Inquérito\n- Bebida? chá\n- Frutas? a e b\n- Nota? 3');
    expect(document.querySelector('.vb-ui-enviado')?.textContent).toBe(' Respostas enviadas');
  });

  it('drops a pending move when the page changes by other means', async () => {
    vi.useFakeTimers();
    live(survey);
    pick('chá');
    await act(async () => vi.advanceTimersByTime(autoAdvanceMs));
    pick('a');
    click(/Anterior/);
    pick('café');
    click(/Seguinte/);
    await act(async () => vi.advanceTimersByTime(autoAdvanceMs));
    expect(counter()).toBe('Pergunta 2 de 4');
  });

  it('edits an answer from the review page', () => {
    live({ ...survey, questions: [{ question: 'Nome?' }, { question: 'Idade?', kind: 'number', unit: 'anos', optional: true }] });
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'Ana' } });
    click(/Seguinte/);
    click(/Saltar/);
    const answers = () => [...document.querySelectorAll('.vb-ui-resumo strong')].map((e) => [e.textContent, e.className]);
    expect(answers()).toEqual([['Ana', ''], ['Sem resposta', 'is-vazia']]);
    click('Editar: Idade?');
    const age = screen.getByRole('textbox');
    fireEvent.change(age, { target: { value: '40' } });
    fireEvent.keyDown(age, { key: 'Enter' });
    expect(answers()).toEqual([['Ana', ''], ['40 anos', '']]);
    click(/Anterior/);
    expect(counter()).toBe('Pergunta 2 de 2');
  });

  it('shows a summary when it is not interactive', () => {
    const { container } = renderBlock(survey);
    expect(container.querySelectorAll('.vb-ui-resumo li')).toHaveLength(4);
    expect(container.querySelector('.vb-ui-wizard-conta')).toBeNull();
  });
});

describe('actions', () => {
  const actions = { type: 'actions', items: ['Sim', { label: 'Não', reply: 'Agora não', primary: true }] };

  it('renders nothing outside the last message', () => {
    expect(renderBlock(actions).container.querySelector('.vb-ui-bloco')?.innerHTML).toBe('');
  });

  it('sends the pressed button\'s reply once and marks it', () => {
    const { enviar } = live(actions);
    click('Não');
    click('Sim');
    expect(enviar).toHaveBeenCalledTimes(1);
    expect(enviar).toHaveBeenCalledWith('Agora não');
    const buttons = screen.getAllByRole('button');
    expect(buttons.every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
    expect(buttons.map((b) => b.className)).toEqual(['', 'is-primario is-escolhida']);
  });
});
