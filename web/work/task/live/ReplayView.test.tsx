import { render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { hugeJpegBase64, jpegBlob, stubObjectUrls } from '../../../test/images';
import { ReplayView } from './ReplayView';

const keyframes = Array.from({ length: 5 }, (_, i) => ({ seq: 10 + i, label: `Passo ${i + 1} do agente`, at: `2026-03-02T10:00:0${i}Z` }));

describe('ReplayView', { timeout: 20_000 }, () => {
  it('opens on the last of five keyframes and reports how many there are', async () => {
    const onCarregado = vi.fn();
    stubObjectUrls();
    const keyframe = vi.fn(async () => jpegBlob());
    render(<ReplayView taskId="t1" api={{ keyframes: async () => keyframes, keyframe }} onCarregado={onCarregado} />);
    const image = await screen.findByAltText('Passo 5 de 5: Passo 5 do agente');
    expect(image.getAttribute('src')).toBe('blob:image-1');
    expect(keyframe).toHaveBeenCalledWith('t1', 14, 32 * 1024 * 1024);
    expect(onCarregado).toHaveBeenCalledWith(5);
    expect((screen.getByRole('button', { name: 'Passo seguinte' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByRole('slider', { name: 'Percorrer o que o agente fez' }).getAttribute('aria-valuetext')).toBe('Passo 5 de 5: Passo 5 do agente');
    screen.getByRole('button', { name: 'Passo anterior' }).click();
    expect(await screen.findByAltText('Passo 4 de 5: Passo 4 do agente')).toBeTruthy();
  });

  it('says so when an image is no longer there', async () => {
    render(<ReplayView taskId="t1" api={{ keyframes: async () => keyframes.slice(0, 1), keyframe: async () => Promise.reject(new Error('HTTP 410')) }} />);
    expect(await screen.findByRole('alert')).toHaveProperty('textContent', 'Esta imagem já não está disponível.');
  });

  it('shows a notice with a download in place of an image past the bounds', async () => {
    const huge = new Blob([Uint8Array.from(atob(hugeJpegBase64), (c) => c.charCodeAt(0))]);
    render(<ReplayView taskId="t1" api={{ keyframes: async () => keyframes.slice(0, 1), keyframe: async () => huge }} />);
    expect(await screen.findByRole('status')).toHaveProperty('textContent', 'Esta imagem é grande demais para mostrar (23000 × 23000 píxeis). Descarregar');
    expect(screen.queryByRole('img')).toBeNull();
  });

  it('shows nothing without keyframes, also when the list fails', async () => {
    const onCarregado = vi.fn();
    const { container } = render(<ReplayView taskId="t1" api={{ keyframes: () => Promise.reject(new Error('Avaria.')), keyframe: async () => jpegBlob() }} onCarregado={onCarregado} />);
    await waitFor(() => expect(onCarregado).toHaveBeenCalledWith(0));
    expect(container.innerHTML).toBe('');
  });
});
