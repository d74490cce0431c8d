import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ErroDoServidor } from '../../../app/server-error';
import { jpegBase64, stubObjectUrls } from '../../../test/images';
import type { LiveMessage } from '../../client/work-stream';
import { LiveBrowserView } from './LiveBrowserView';

// A live stream the test feeds message by message.
function liveApi(command: (body: Record<string, unknown>) => unknown = () => ({})) {
  const waiting: ((message: LiveMessage) => void)[] = [];
  const queued: LiveMessage[] = [];
  const commands: Record<string, unknown>[] = [];
  return {
    commands,
    push: (message: LiveMessage) => (waiting.length > 0 ? waiting.shift()!(message) : queued.push(message)),
    api: {
      async *connect() {
        for (;;) yield queued.shift() ?? (await new Promise<LiveMessage>((done) => waiting.push(done)));
      },
      command: vi.fn(async (_taskId: string, body: Record<string, unknown>) => {
        commands.push(body);
        return command(body);
      }),
      keyframes: async () => [],
      keyframe: async () => new Blob(),
    },
  };
}

const frame = { t: 'frame', jpeg: jpegBase64, w: 1280, h: 800, vw: 1280, vh: 800, tapado: true };
const settle = () => act(() => new Promise((done) => setTimeout(done, 10)));
const inputs = (commands: Record<string, unknown>[]) => commands.filter((c) => c.tipo === 'entrada').flatMap((c) => c.eventos as unknown[]);

describe('LiveBrowserView', { timeout: 20_000 }, () => {
  it('shows frames, takes control, and sends clicks, keys and text from the keyboard capture', async () => {
    const live = liveApi((body) => (body.tipo === 'assumir' ? { estado: { controlador: 'utilizador', ate: Date.now() + 120_000 } } : {}));
    const onStateChange = vi.fn();
    render(<LiveBrowserView taskId="t1" api={live.api} onStateChange={onStateChange} />);
    expect(screen.getByText('À espera da primeira imagem…')).toBeTruthy();
    live.push({ t: 'estado', estado: { controlador: 'agente' } });
    live.push(frame);
    await settle();
    expect(screen.getByRole('status').textContent).toBe('Ao vivo · O agente está a controlar');
    expect(screen.getByAltText('Browser da tarefa ao vivo. O agente está a controlar.')).toBeTruthy();
    expect(screen.getByText('Campos sensíveis tapados')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Assumir o controlo' }));
    await settle();
    expect(live.commands[0]).toEqual({ tipo: 'assumir' });
    expect(onStateChange).toHaveBeenLastCalledWith(expect.objectContaining({ controlador: 'utilizador' }));
    expect(screen.getByText(/^Estás a controlar · [12]:\d\d$/)).toBeTruthy();

    const image = screen.getByAltText('Browser da tarefa ao vivo. Estás a controlar.');
    image.getBoundingClientRect = () => ({ left: 0, top: 0, width: 640, height: 400, right: 640, bottom: 400, x: 0, y: 0, toJSON: () => ({}) });
    fireEvent.mouseDown(image, { clientX: 700, clientY: 10, button: 0 });
    fireEvent.mouseDown(image, { clientX: 320, clientY: 100, button: 2, detail: 2 });
    const keyboard = screen.getByLabelText(/^Teclado do browser da tarefa/) as HTMLTextAreaElement;
    fireEvent.keyDown(keyboard, { key: 'a' });
    fireEvent.keyDown(keyboard, { key: 'c', metaKey: true });
    fireEvent.keyDown(keyboard, { key: 'z', metaKey: true });
    expect(fireEvent.keyDown(keyboard, { key: 'ç' })).toBe(true);
    keyboard.value = 'ç';
    fireEvent.input(keyboard);
    await settle();
    expect(keyboard.value).toBe('');
    fireEvent.keyDown(keyboard, { key: 'Escape', shiftKey: true });
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Devolver ao agente' }));
    expect(inputs(live.commands)).toEqual([
      { t: 'rato', acao: 'premir', x: 0.5, y: 0.25, botao: 'direito', cliques: 2 },
      { t: 'tecla', tecla: 'a' },
      { t: 'tecla', tecla: 'z', mods: { ctrl: false, meta: true, shift: false } },
      { t: 'texto', texto: 'ç' },
    ]);
  });

  it('asks before opening a site the task may not visit, and offers to keep a session', async () => {
    const live = liveApi();
    render(<LiveBrowserView taskId="t1" api={live.api} />);
    live.push({ t: 'estado', estado: { controlador: 'utilizador', sitePendente: { origem: 'https://banco.example:8443' } } });
    await settle();
    const dialog = screen.getByRole('alertdialog', { name: 'Autorizar um site novo' });
    expect(dialog.textContent).toContain('banco.example:8443 não está autorizado nesta tarefa.');
    fireEvent.click(screen.getByRole('button', { name: 'Autorizar e abrir' }));
    live.push({ t: 'estado', estado: { controlador: 'agente', sessaoOferecida: ['https://banco.example:8443'] } });
    await settle();
    fireEvent.click(screen.getByRole('button', { name: 'Manter sessão iniciada' }));
    await settle();
    expect(live.commands).toEqual([
      { tipo: 'autorizar-site', origem: 'https://banco.example:8443', aceitar: true },
      { tipo: 'guardar-sessao', origem: 'https://banco.example:8443', guardar: true },
    ]);
    expect(screen.getByText('Sessão de banco.example:8443 guardada.')).toBeTruthy();
  });

  it('ends without an error when the session was handed elsewhere (409)', async () => {
    const api = { ...liveApi().api, connect: async function* (): AsyncGenerator<LiveMessage> { throw new ErroDoServidor('Outro espectador.', 409); } };
    stubObjectUrls();
    render(<LiveBrowserView taskId="t1" api={api} fallbackImage={jpegBase64} />);
    await settle();
    expect(screen.getByRole('status').textContent).toBe('Sessão do browser terminada');
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Assumir o controlo' })).toBeNull();
    expect(await screen.findByAltText('Última captura do browser da tarefa (campos sensíveis tapados)')).toBeTruthy();
  });

  it('shows a frame handed over as JPEG bytes by its object address, and revokes each address once replaced or gone', async () => {
    const made: string[] = [];
    const revoked: string[] = [];
    vi.stubGlobal('URL', Object.assign(class extends URL {}, { createObjectURL: () => `blob:f${made.push('')}`, revokeObjectURL: (url: string) => revoked.push(url) }));
    try {
      const live = liveApi();
      const view = render(<LiveBrowserView taskId="t1" api={live.api} />);
      const bytesFrame = { t: 'frame', picture: new Blob([new Uint8Array([0xff, 0xd8])], { type: 'image/jpeg' }), w: 1280, h: 800 };
      live.push(bytesFrame);
      await settle();
      expect(screen.getByRole('img').getAttribute('src')).toBe('blob:f1');
      live.push(bytesFrame);
      await settle();
      expect(screen.getByRole('img').getAttribute('src')).toBe('blob:f2');
      expect(revoked).toEqual(['blob:f1']);
      view.unmount();
      expect(revoked).toEqual(['blob:f1', 'blob:f2']);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});
