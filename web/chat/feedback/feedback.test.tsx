import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { currentNotices, dismissNotice } from '../../app/ui/toast';
import { FeedbackButtons } from './FeedbackButtons';

beforeEach(() => {
  for (const notice of currentNotices()) dismissNotice(notice.id);
});

const click = (name: string) => fireEvent.click(screen.getByRole('button', { name }));
const choose = (name: string) => fireEvent.click(screen.getByRole('radio', { name }));
const notices = () => currentNotices().map(({ message, tone }) => [tone, message]);
const settle = () => act(async () => {});

function mount(onFeedback = vi.fn(async (_body: Record<string, unknown>) => {}), pedidoDeDenuncia = 0) {
  const view = render(<FeedbackButtons messageId="m7" onFeedback={onFeedback} pedidoDeDenuncia={pedidoDeDenuncia} />);
  const report = (n: number) =>
    view.rerender(<FeedbackButtons messageId="m7" onFeedback={onFeedback} pedidoDeDenuncia={n} />);
  return { onFeedback, report };
}

describe('FeedbackButtons', () => {
  it('sends each rating at once, a second click clears it, and "Má resposta" opens the reasons', async () => {
    const { onFeedback } = mount();
    click('Boa resposta');
    click('Boa resposta');
    expect(screen.getByRole('button', { name: 'Boa resposta' }).getAttribute('aria-pressed')).toBe('false');
    click('Má resposta');
    expect(onFeedback.mock.calls.map(([body]) => body)).toEqual([
      { messageId: 'm7', rating: 'up' },
      { messageId: 'm7', rating: null },
      { messageId: 'm7', rating: 'down' },
    ]);
    expect(screen.getByRole('dialog', { name: 'O que correu mal?' })).toBeTruthy();
    click('Agora não');
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(screen.getByRole('button', { name: 'Má resposta' }).className).toContain('vb-feedback-ativo');
  });

  it.each([
    ['no reason and no comment resend the rating alone', null, '   ', { messageId: 'm7', rating: 'down' }],
    ['a reason and a trimmed comment', 'Incompleta', '  falta o fim  ', { messageId: 'm7', rating: 'down', motivo: 'incompleta', comentario: 'falta o fim' }],
  ])('the reasons sheet sends %s', async (_case, reason, comment, body) => {
    const { onFeedback } = mount();
    click('Má resposta');
    if (reason) choose(reason);
    fireEvent.change(screen.getByLabelText('Comentário (opcional)'), { target: { value: comment } });
    click('Enviar');
    await settle();
    expect(onFeedback).toHaveBeenLastCalledWith(body);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(notices()).toContainEqual(['info', 'Obrigado — isto ajuda a melhorar as respostas.']);
  });

  it('reports with a required reason, rating null when none was given', async () => {
    const { onFeedback, report } = mount();
    report(1);
    const send = screen.getByRole('button', { name: 'Denunciar' }) as HTMLButtonElement;
    expect(send.disabled).toBe(true);
    choose('Ofensiva');
    expect(send.disabled).toBe(false);
    choose('Ofensiva');
    expect(send.disabled).toBe(true);
    choose('Insegura');
    click('Denunciar');
    await settle();
    expect(onFeedback).toHaveBeenCalledWith({ messageId: 'm7', rating: null, motivo: 'insegura', denuncia: true });
    expect(notices()).toContainEqual(['info', 'Denúncia enviada. Vamos analisar esta resposta.']);
    // The next report opens the sheet again.
    report(2);
    expect(screen.getByRole('dialog', { name: 'Denunciar resposta' })).toBeTruthy();
  });

  it('undoes a refused rating and says why, closing the sheet it opened', async () => {
    mount(vi.fn(async () => Promise.reject(new Error(''))));
    click('Má resposta');
    await settle();
    expect(screen.getByRole('button', { name: 'Má resposta' }).getAttribute('aria-pressed')).toBe('false');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(notices()).toEqual([['error', 'Não foi possível guardar a avaliação.']]);
  });

  it('keeps a failed sheet open with the reason and comment, and its error', async () => {
    const onFeedback = vi.fn(async (body: Record<string, unknown>) => {
      if ('motivo' in body) throw new Error('Serviço em baixo.');
    });
    mount(onFeedback);
    click('Má resposta');
    choose('Outro');
    fireEvent.change(screen.getByLabelText('Comentário (opcional)'), { target: { value: 'x' } });
    click('Enviar');
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('Serviço em baixo.');
    expect(screen.getByRole('radio', { name: 'Outro' }).getAttribute('aria-checked')).toBe('true');
    expect((screen.getByLabelText('Comentário (opcional)') as HTMLTextAreaElement).value).toBe('x');
    expect((screen.getByRole('button', { name: 'Enviar' }) as HTMLButtonElement).disabled).toBe(false);
  });
});
