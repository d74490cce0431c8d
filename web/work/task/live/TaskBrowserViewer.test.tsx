import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { FakeService, jsonResponse, sseResponse } from '../../../test/fake-service';
import { jpegBase64, stubObjectUrls } from '../../../test/images';
import { renderWithWork } from '../../../test/work-render';
import { TaskView } from '../TaskView';
import { TaskBrowserViewer } from './TaskBrowserViewer';

const settle = () => act(() => new Promise((done) => setTimeout(done, 20)));

describe('the task browser viewer', { timeout: 20_000 }, () => {
  it('opens live from the takeover card, which hands the browser to the user', async () => {
    const task = { id: 't1', status: 'running', goal: 'Entra na loja', url: 'https://loja.example', controlo: { id: 'k1', motivo: 'Inicia sessão na loja' } };
    const service = new FakeService()
      .on('GET', '/api/work/tasks/t1', () => jsonResponse(task))
      .on('GET', '/api/work/tasks/t1/ao-vivo', () => sseResponse([{ t: 'estado', estado: { controlador: 'agente' } }]))
      // The command is answered after the stream has told its first state, as over a network.
      .on('POST', '/api/work/tasks/t1/ao-vivo', async () => {
        await new Promise((done) => setTimeout(done, 5));
        return jsonResponse({ estado: { controlador: 'utilizador' } });
      });
    renderWithWork(<TaskView id="t1" fallback="A começar" thread={{ setThread: () => {} }} />, service);
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Entrar' }));
    await settle();
    expect(screen.getByRole('dialog', { name: 'Browser da tarefa' })).toBeTruthy();
    expect(service.requests.filter((r) => r.method === 'POST').map((r) => r.body)).toEqual([{ tipo: 'assumir' }]);
    expect(screen.getByRole('region', { name: 'Browser da tarefa, ao vivo' })).toBeTruthy();
    // In the user's hands, the task asks nothing more of them.
    expect(screen.queryByRole('group', { name: 'O agente precisa de ti' })).toBeNull();
  });

  it('shows the last screenshot when a finished task has nothing to replay', async () => {
    const api = { connect: async function* () {}, command: async () => ({}), keyframes: async () => [], keyframe: async () => new Blob() };
    stubObjectUrls();
    render(<TaskBrowserViewer taskId="t1" api={api} live={false} screenshot={jpegBase64} />);
    await settle();
    expect(await screen.findByAltText('Última captura do browser VeboWork')).toBeTruthy();
    expect(screen.getByText('Captura do último passo · campos sensíveis tapados')).toBeTruthy();
  });
});
