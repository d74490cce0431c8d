import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { createUpdateManager, type FoundUpdate, type UpdaterBridge } from './update-manager';
import { UpdateBanner } from './UpdateBanner';
import { UpdateButton } from './UpdateButton';
import { UpdateSettingsBlock } from './UpdateSettingsBlock';

function manager(overrides: Partial<UpdaterBridge> = {}) {
  const found: FoundUpdate = { version: '0.7.0', currentVersion: '0.6.6', downloadAndInstall: () => Promise.reject(new Error('io')) };
  const bridge = { ativo: () => true, procurar: vi.fn(async () => found as FoundUpdate | null), reiniciar: async () => {}, ...overrides };
  return { gestor: createUpdateManager('0.6.6', bridge), bridge };
}

async function flush(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe('the update views', () => {
  it('show nothing after a start-up check that finds the application up to date', async () => {
    vi.useFakeTimers();
    const { gestor, bridge } = manager({ procurar: vi.fn(async () => null) });
    const { container } = render(
      <>
        <UpdateButton gestor={gestor} />
        <UpdateBanner gestor={gestor} />
      </>,
    );
    await flush(4_999);
    expect(bridge.procurar).not.toHaveBeenCalled();
    await flush(1);
    expect(bridge.procurar).toHaveBeenCalledTimes(1);
    expect(gestor.estado()).toEqual({ fase: 'inativa' });
    expect(container.innerHTML).toBe('');
  });

  it('keep offering the update in the chrome after the banner is dismissed', async () => {
    vi.useFakeTimers();
    const { gestor } = manager();
    render(
      <>
        <UpdateButton gestor={gestor} />
        <UpdateBanner gestor={gestor} />
      </>,
    );
    await flush(5_000);
    expect(screen.getByText('Nova versão disponível')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Agora não' }));
    expect(screen.queryByText('Nova versão disponível')).toBeNull();
    expect(screen.getByRole('button', { name: 'Atualizar' }).title).toBe('VeboChat 0.7.0 está disponível');
  });

  it('show an install error in the banner that started the install, never in the chrome', async () => {
    vi.useFakeTimers();
    const { gestor } = manager();
    const { container } = render(
      <>
        <UpdateButton gestor={gestor} />
        <UpdateBanner gestor={gestor} />
      </>,
    );
    await flush(5_000);
    fireEvent.click(container.querySelector('.vb-atualizacao-acao')!);
    await flush();
    expect(screen.getByRole('status').textContent).toBe('Não foi possível instalar a atualização. Tenta novamente mais tarde.');
    expect(container.querySelector('.vb-botao-atualizar')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Fechar' }));
    expect(container.innerHTML).toBe('');
  });

  it('check again on focus only when ten minutes passed since the last check', async () => {
    vi.useFakeTimers();
    const { gestor, bridge } = manager({ procurar: vi.fn(async () => null) });
    render(<UpdateButton gestor={gestor} intervaloMs={1_800_000} />);
    await flush(600_000);
    window.dispatchEvent(new Event('focus'));
    expect(bridge.procurar).toHaveBeenCalledTimes(0);
    await flush(1);
    window.dispatchEvent(new Event('focus'));
    window.dispatchEvent(new Event('focus'));
    expect(bridge.procurar).toHaveBeenCalledTimes(1);
    await flush(1_200_000);
    expect(bridge.procurar).toHaveBeenCalledTimes(2);
  });

  it('let the settings block check, install and restart, or open the downloads outside the host', async () => {
    const { gestor } = manager();
    const outside = manager({ ativo: () => false });
    const onAbrirDescargas = vi.fn();
    render(<UpdateSettingsBlock gestor={outside.gestor} onAbrirDescargas={onAbrirDescargas} />);
    fireEvent.click(screen.getByRole('button', { name: 'Consultar atualizações' }));
    expect(onAbrirDescargas).toHaveBeenCalledTimes(1);

    cleanup();
    render(<UpdateSettingsBlock gestor={gestor} onAbrirDescargas={onAbrirDescargas} />);
    await act(() => gestor.verificar());
    expect(screen.getByText('Há uma versão nova: 0.7.0.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Instalar a versão 0.7.0' }));
    await act(async () => {});
    expect(screen.getByRole('alert').textContent).toBe('Não foi possível instalar a atualização. Tenta novamente mais tarde.');
  });
});
