import { fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { PlatformAdapter } from '../../../app/providers';
import { currentNotices } from '../../../app/ui/toast';
import { FakeService, jsonResponse } from '../../../test/fake-service';
import { renderWithWork } from '../../../test/work-render';
import { ResultActions } from './ResultActions';

function setup(copyText: PlatformAdapter['copyText'], service = new FakeService()) {
  const platform: PlatformAdapter = { navigate: vi.fn(), replaceUrl: vi.fn(), copyText: vi.fn(copyText), download: vi.fn() };
  const onEditar = vi.fn();
  renderWithWork(<ResultActions taskId="t 1" resultado="# Feito" conversationId="c1" pedido="Compara preços" onEditar={onEditar} />, service, platform);
  return { platform, onEditar };
}
const notices = () => currentNotices().map((n) => `${n.tone}: ${n.message}`);

describe('ResultActions', { timeout: 20_000 }, () => {
  it('copies the result, exports it through the platform, and puts the request back', async () => {
    const { platform, onEditar } = setup(() => Promise.resolve());
    fireEvent.click(screen.getByRole('button', { name: 'Copiar' }));
    expect(await screen.findByRole('button', { name: 'Copiado' })).toBeTruthy();
    expect(platform.copyText).toHaveBeenCalledWith('# Feito');

    fireEvent.click(screen.getByRole('button', { name: 'Exportar' }));
    expect(screen.getAllByRole('menuitem').map((item) => item.textContent)).toEqual(['Word (.docx)', 'PDF', 'Markdown (.md)']);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Word (.docx)' }));
    expect(platform.download).toHaveBeenCalledWith('/api/work/tasks/t%201/resultado?formato=docx', { title: 'Exportar resultado', folder: 'documents' });
    expect(screen.queryByRole('menu')).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'Editar o pedido' }));
    expect(onEditar).toHaveBeenCalledWith('Compara preços');
  });

  it('tells a failed copy, shows the share address when it cannot be copied, and a failed share', async () => {
    let shares = 0;
    const service = new FakeService().on('POST', '/api/conversations/c1/share', () =>
      ++shares === 1 ? jsonResponse({ url: 'https://vebo.example/s/abc' }) : jsonResponse({ error: 'Não.' }, { status: 500 }),
    );
    setup(() => Promise.reject(new Error('negado')), service);
    fireEvent.click(screen.getByRole('button', { name: 'Copiar' }));
    await waitFor(() => expect(notices()).toContain('error: Não foi possível copiar.'));
    fireEvent.click(screen.getByRole('button', { name: 'Partilhar' }));
    await waitFor(() => expect(notices()).toContain('info: https://vebo.example/s/abc'));
    await waitFor(() => expect((screen.getByRole('button', { name: 'Partilhar' }) as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(screen.getByRole('button', { name: 'Partilhar' }));
    await waitFor(() => expect(notices()).toContain('error: Não foi possível criar o link.'));
  });
});
