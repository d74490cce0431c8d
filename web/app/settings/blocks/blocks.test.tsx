import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { failedRequests, FakeService, jsonResponse } from '../../../test/fake-service';
import { currentNotices } from '../../ui/toast';
import { DeleteAllConversations } from './DeleteAllConversations';
import { MemoriesBlock } from './MemoriesBlock';
import { PasswordAndAccount } from './PasswordAndAccount';

const noticed = (text: string) => waitFor(() => expect(currentNotices().some((n) => n.message === text)).toBe(true));
const memoryTexts = () => [...document.querySelectorAll('.vb-def-lista-texto')].map((e) => e.textContent);

describe('memories', () => {
  it('send only six characters or more after trimming', async () => {
    const service = new FakeService().on('GET', '/api/memories', () => jsonResponse({ memories: [] }));
    render(<MemoriesBlock pedir={service.fetch} />);
    const input = await screen.findByPlaceholderText('Ex.: Prefiro respostas curtas e diretas.');
    const button = screen.getByText<HTMLButtonElement>('Lembrar');
    fireEvent.change(input, { target: { value: '  cinco  ' } });
    expect(button.disabled).toBe(true);
    fireEvent.change(input, { target: { value: ' seis!! ' } });
    expect(button.disabled).toBe(false);
  });

  it.each(failedRequests('Sem ligação. Tenta outra vez.', 'Memória cheia.'))('blame the connection for a failed save only on a connection failure: %s', async (_case, answer, text) => {
    const service = new FakeService().on('GET', '/api/memories', () => jsonResponse({ memories: [] })).on('POST', '/api/memories', answer);
    render(<MemoriesBlock pedir={service.fetch} />);
    fireEvent.change(await screen.findByPlaceholderText('Ex.: Prefiro respostas curtas e diretas.'), { target: { value: 'Gosta de chá.' } });
    fireEvent.click(screen.getByText('Lembrar'));
    await noticed(text);
  });

  it('come back with a notice when forgetting one or all fails', async () => {
    const service = new FakeService()
      .on('GET', '/api/memories', () => jsonResponse({ memories: [{ id: 'a/1', text: 'Gosta de chá.' }, { id: 'b', text: 'Vive em Braga.' }] }))
      .on('DELETE', /^\/api\/memories/, () => Promise.reject(new TypeError('offline')));
    render(<MemoriesBlock pedir={service.fetch} />);
    fireEvent.click(await screen.findByLabelText('Esquecer: Gosta de chá.'));
    expect(memoryTexts()).toEqual(['Vive em Braga.']);
    await noticed('Não foi possível esquecer essa memória.');
    expect(memoryTexts()).toEqual(['Gosta de chá.', 'Vive em Braga.']);
    expect(service.requests.find((r) => r.method === 'DELETE')?.path).toBe('/api/memories/a%2F1');

    fireEvent.click(screen.getByText('Esquecer tudo'));
    expect(document.querySelector('.vb-def-nota:last-child')?.textContent).toContain('Esquecer as 2 memórias?');
    fireEvent.click(screen.getByText('Esquecer tudo'));
    await noticed('Não foi possível esquecer tudo.');
    expect(memoryTexts()).toHaveLength(2);
  });
});

describe('deleting all conversations', () => {
  it('needs APAGAR in capitals, blanks around it allowed, and tells how many went', async () => {
    const service = new FakeService().on('DELETE', '/api/conversations', () => jsonResponse({ deleted: 1 }));
    render(<DeleteAllConversations pedir={service.fetch} />);
    fireEvent.click(screen.getByText('Apagar…'));
    const input = screen.getByLabelText('Escreve APAGAR para confirmar');
    const button = () => screen.getByText<HTMLButtonElement>('Apagar tudo');
    fireEvent.change(input, { target: { value: 'apagar' } });
    expect(button().disabled).toBe(true);
    fireEvent.change(input, { target: { value: ' APAGAR ' } });
    expect(button().disabled).toBe(false);
    fireEvent.click(button());
    await noticed('1 conversa apagada.');
    expect(service.last().body).toEqual({ confirm: 'APAGAR' });
    expect(screen.queryByLabelText('Escreve APAGAR para confirmar')).toBeNull();
  });
});

describe('password and account', () => {
  it('enables saving from 15 to 128 characters and signs out 900 ms after a change', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const onUnauthorized = vi.fn();
    const service = new FakeService().on('POST', '/api/account/password', () => new Response(null, { status: 204 }));
    render(<PasswordAndAccount authed={service.fetch} hasPassword onUnauthorized={onUnauthorized} />);
    const fresh = screen.getByLabelText<HTMLInputElement>('Password nova (mín. 15 caracteres)');
    const again = screen.getByLabelText('Repete a password nova');
    const save = () => screen.getByText<HTMLButtonElement>('Guardar password');
    expect(fresh.maxLength).toBe(128);
    for (const [length, enabled] of [[14, false], [15, true], [128, true]] as const) {
      fireEvent.change(fresh, { target: { value: 'x'.repeat(length) } });
      expect(save().disabled).toBe(!enabled);
    }
    fireEvent.change(again, { target: { value: 'y'.repeat(128) } });
    fireEvent.click(save());
    expect(screen.getByText('As passwords novas não coincidem.')).toBeTruthy();
    expect(service.requests).toHaveLength(0);

    fireEvent.change(screen.getByLabelText('Password atual'), { target: { value: 'velha' } });
    fireEvent.change(again, { target: { value: 'x'.repeat(128) } });
    fireEvent.click(save());
    await screen.findByText('Password alterada. A autorizar novamente…');
    expect(service.last().body).toEqual({ currentPassword: 'velha', newPassword: 'x'.repeat(128) });
    await act(async () => vi.advanceTimersByTime(850));
    expect(onUnauthorized).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(100));
    expect(onUnauthorized).toHaveBeenCalledTimes(1);
  });

  it('sets a first password without the current one, and deletes only on exactly APAGAR', async () => {
    const onUnauthorized = vi.fn();
    const service = new FakeService()
      .on('POST', '/api/account/password', () => jsonResponse({ error: 'Demasiado comum.' }, { status: 400 }))
      .on('DELETE', '/api/account', () => new Response(null, { status: 204 }));
    render(<PasswordAndAccount authed={service.fetch} hasPassword={false} onUnauthorized={onUnauthorized} />);
    expect(screen.getByText('Definir uma palavra-passe')).toBeTruthy();
    expect(screen.queryByLabelText('Password atual')).toBeNull();
    fireEvent.change(screen.getByLabelText('Password nova (mín. 15 caracteres)'), { target: { value: 'p'.repeat(20) } });
    fireEvent.change(screen.getByLabelText('Repete a password nova'), { target: { value: 'p'.repeat(20) } });
    fireEvent.click(screen.getByText('Definir password'));
    await screen.findByText('Demasiado comum.');
    expect(service.last().body).toEqual({ newPassword: 'p'.repeat(20) });

    fireEvent.click(screen.getByText('Apagar a minha conta'));
    const confirm = screen.getByLabelText('Escreve APAGAR para confirmar');
    const remove = () => screen.getByText<HTMLButtonElement>('Apagar definitivamente');
    fireEvent.change(confirm, { target: { value: 'APAGAR ' } });
    expect(remove().disabled).toBe(true);
    fireEvent.change(confirm, { target: { value: 'APAGAR' } });
    fireEvent.click(remove());
    await waitFor(() => expect(onUnauthorized).toHaveBeenCalledTimes(1));
    expect(service.last().body).toEqual({ confirm: 'APAGAR' });
  });
});
