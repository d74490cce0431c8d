import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { Profiler } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { TransportProvider } from '../../app/providers';
import { FakeService, FakeTransport, jsonResponse } from '../../test/fake-service';
import { Composer, type ComposerProps } from './Composer';
import { adoptUnownedDrafts, draftKeyOf, readDraft } from './drafts';
import { slashMatches } from './slash-commands';

function setup(props: Partial<ComposerProps> = {}, service = new FakeService()) {
  const onSend = props.onSend ?? vi.fn();
  const all: ComposerProps = { onSend, onStop: vi.fn(), streaming: false, supportsVision: true, ...props };
  const view = render(
    <TransportProvider transport={new FakeTransport(service)}>
      <Composer {...all} />
    </TransportProvider>,
  );
  const rerender = (next: Partial<ComposerProps>) =>
    view.rerender(
      <TransportProvider transport={new FakeTransport(service)}>
        <Composer {...all} {...next} />
      </TransportProvider>,
    );
  const box = () => screen.getByRole('textbox') as HTMLTextAreaElement;
  const type = (text: string) => fireEvent.change(box(), { target: { value: text } });
  return { onSend, rerender, box, type, service };
}

describe('unsent text', () => {
  it('is stored once typing pauses, and at once when the conversation changes, the box empties or the window is left', () => {
    vi.useFakeTimers();
    try {
      localStorage.setItem('vb-draft-c2', 'rascunho de c2');
      const { rerender, box, type } = setup({ draftKey: 'c1' });
      type('o');
      type('ol');
      act(() => void vi.advanceTimersByTime(300));
      type('olá');
      act(() => void vi.advanceTimersByTime(300));
      expect(localStorage.getItem('vb-draft-c1')).toBeNull();
      act(() => void vi.advanceTimersByTime(100));
      expect(localStorage.getItem('vb-draft-c1')).toBe('olá');

      // Switched at once after a key: the conversation left keeps it, the new one gets it too.
      type('olá!');
      rerender({ draftKey: 'c2' });
      expect(box().value).toBe('olá!');
      expect(localStorage.getItem('vb-draft-c1')).toBe('olá!');
      expect(localStorage.getItem('vb-draft-c2')).toBe('olá!');
      type('');
      expect(localStorage.getItem('vb-draft-c2')).toBeNull();
      rerender({ draftKey: 'c1' });
      expect(box().value).toBe('olá!');

      type('olá, ');
      fireEvent.blur(window);
      expect(localStorage.getItem('vb-draft-c1')).toBe('olá, ');
    } finally {
      vi.useRealTimers();
    }
  });

  it('renders nothing at a key unless what the composer shows from the text changes', async () => {
    let commits = 0;
    render(
      <TransportProvider transport={new FakeTransport(new FakeService())}>
        <Profiler id="composer" onRender={() => commits++}>
          <Composer onSend={vi.fn()} onStop={vi.fn()} streaming={false} supportsVision draftKey="c1" />
        </Profiler>
      </TransportProvider>,
    );
    const box = screen.getByRole('textbox') as HTMLTextAreaElement;
    const type = (text: string) => fireEvent.change(box, { target: { value: text } });
    const send = () => screen.getByRole('button', { name: /enviar/i }) as HTMLButtonElement;
    type('a');
    expect(send().disabled).toBe(false);
    const before = commits;
    for (let k = 2; k <= 40; k++) type('a'.repeat(k));
    expect(commits).toBe(before);
    // A blank text, a short "/…" and a long text again: each changes what is shown.
    type('   ');
    expect(send().disabled).toBe(true);
    type('/re');
    expect(screen.getByText('/resumir')).toBeTruthy();
    const long = '/re e mais texto que não é um comando';
    type(long);
    await waitFor(() => expect(screen.queryByText('/resumir')).toBeNull());
    const settled = commits;
    for (let k = 1; k <= 40; k++) type(long + 'b'.repeat(k));
    expect(commits).toBe(settled);
    expect(send().disabled).toBe(false);
  });

  it('keeps drafts per account; those kept before go to the first account that signs in', () => {
    localStorage.setItem('vb-draft-nova', 'antigo');
    localStorage.setItem('vb-draft-c7', 'antigo de c7');
    adoptUnownedDrafts('ana@x.pt');
    adoptUnownedDrafts('bruno@x.pt');
    expect(readDraft(draftKeyOf('ana@x.pt', null))).toBe('antigo');
    expect(readDraft(draftKeyOf('ana@x.pt', 'c7'))).toBe('antigo de c7');
    expect(readDraft(draftKeyOf('bruno@x.pt', null))).toBeNull();
    expect(localStorage.getItem('vb-draft-nova')).toBeNull();
    setup({ draftKey: draftKeyOf('bruno@x.pt', null) });
    expect(screen.getByRole('textbox')).toHaveProperty('value', '');
  });

  it('fills an empty box from the new key', () => {
    localStorage.setItem('vb-draft-c9', 'guardado');
    const { rerender, box } = setup({ draftKey: 'nova' });
    rerender({ draftKey: 'c9' });
    expect(box().value).toBe('guardado');
  });

  it('comes back trimmed, with the text and the error, when the send fails', async () => {
    const onSend = vi.fn(() => Promise.reject(new Error('Usa uma conversa guardada para acompanhar a tarefa.')));
    const { box, type } = setup({ draftKey: 'c1', onSend });
    type('  tarefa  ');
    fireEvent.click(screen.getByRole('button', { name: 'Enviar' }));
    await screen.findByText('Usa uma conversa guardada para acompanhar a tarefa.');
    expect(box().value).toBe('  tarefa  ');
    expect(localStorage.getItem('vb-draft-c1')).toBe('tarefa');
  });
});

describe('sending', () => {
  it('sends the trimmed text on Enter, clears the box and drops the draft', () => {
    const { onSend, box, type } = setup({ draftKey: 'c1' });
    type('  olá  ');
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(onSend).toHaveBeenCalledWith('olá', []);
    expect(box().value).toBe('');
    expect(localStorage.getItem('vb-draft-c1')).toBeNull();
  });

  it('does not send during an input-method composition, and follows the stored send key', () => {
    localStorage.setItem('vebochat.display-preferences', JSON.stringify({ sendShortcut: 'modifier' }));
    const { onSend, box, type } = setup();
    type('olá');
    fireEvent.keyDown(box(), { key: 'Enter', isComposing: true });
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(onSend).not.toHaveBeenCalled();
    fireEvent.keyDown(box(), { key: 'Enter', ctrlKey: true });
    expect(onSend).toHaveBeenCalledTimes(1);
  });

  it('turns the stop button into "Parar e enviar" once there is something to send', () => {
    const onStop = vi.fn();
    const { type, rerender } = setup({ streaming: true, onStop });
    fireEvent.click(screen.getByRole('button', { name: 'Parar' }));
    expect(onStop).toHaveBeenCalledTimes(1);
    type('x');
    expect(screen.getByRole('button', { name: 'Parar e enviar' }).title).toBe('Para a resposta atual e envia');
    type('');
    rerender({ streaming: true, stopping: true, onStop });
    fireEvent.click(screen.getByRole('button', { name: 'A parar' }));
    expect(onStop).toHaveBeenCalledTimes(1);
  });

  it('refuses a second send while the first is in flight', async () => {
    let finish = () => {};
    const onSend = vi.fn(() => new Promise<void>((done) => (finish = done)));
    const { box, type } = setup({ onSend });
    type('um');
    fireEvent.keyDown(box(), { key: 'Enter' });
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(onSend).toHaveBeenCalledTimes(1);
    expect(box().disabled).toBe(true);
    await act(async () => finish());
    expect(box().value).toBe('');
  });
});

describe('slash commands', () => {
  it.each([
    ['/E', ['/explicar', '/email']],
    ['/resumir isto', []],
    ['/' + 'a'.repeat(24), []],
    ['/\n', []],
  ])('%j offers %j', (text, commands) => {
    expect(slashMatches(text).map((c) => c.cmd)).toEqual(commands);
  });

  it('applies the first entry on Enter without sending, whatever the send key', () => {
    const { onSend, box, type } = setup();
    type('/ide');
    expect(screen.getByRole('menu').textContent).toContain('Gerar ideias');
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(onSend).not.toHaveBeenCalled();
    expect(box().value).toBe('Dá-me 5 ideias criativas para: ');
  });
});

function file(name: string, type: string): File {
  return new File(['x'], name, { type });
}

describe('attachments', () => {
  it('uploads a batch in turn, skipping an image the model cannot read, and sends the records', async () => {
    const service = new FakeService().on('POST', '/api/files/upload', (request) => {
      const uploaded = (request.body as FormData).get('file') as File;
      return jsonResponse({ attachment: { id: `f-${uploaded.name}`, fileName: uploaded.name, mediaType: uploaded.type } });
    });
    const { onSend, type } = setup({ supportsVision: false, conversationId: 'c1' }, service);
    const input = document.querySelector('input[type="file"]') as HTMLInputElement;
    fireEvent.change(input, { target: { files: [file('a.pdf', 'application/pdf'), file('b.png', 'image/png'), file('c.txt', 'text/plain')] } });
    await waitFor(() => expect(screen.getAllByRole('listitem')).toHaveLength(2));
    await waitFor(() => expect(screen.queryByRole('status')).toBeNull());
    expect(screen.getByText('Não é possível processar imagens de momento.')).toBeTruthy();
    expect(service.requests.map((r) => ((r.body as FormData).get('conversationId')))).toEqual(['c1', 'c1']);
    expect(screen.getByText('PDF')).toBeTruthy();
    type('vê isto');
    fireEvent.click(screen.getByRole('button', { name: 'Enviar' }));
    expect(onSend).toHaveBeenCalledWith('vê isto', [
      { id: 'f-a.pdf', fileName: 'a.pdf', mediaType: 'application/pdf' },
      { id: 'f-c.txt', fileName: 'c.txt', mediaType: 'text/plain' },
    ]);
  });

  it('shows the service message of a failed upload and holds the send while uploading', async () => {
    let answer: (r: Response) => void = () => {};
    const service = new FakeService().on('POST', '/api/files/upload', () => new Promise<Response>((done) => (answer = done)));
    const { onSend, box, type } = setup({}, service);
    type('olá');
    fireEvent.drop(screen.getByRole('textbox').parentElement!, {
      dataTransfer: { types: ['Files'], files: [file('grande.zip', 'application/zip')] },
    });
    const sendButton = await screen.findByRole('button', { name: 'Enviar' });
    await waitFor(() => expect(sendButton.title).toBe('A carregar anexo…'));
    expect(screen.getByRole('status', { name: 'A carregar grande.zip' })).toBeTruthy();
    fireEvent.keyDown(box(), { key: 'Enter' });
    expect(onSend).not.toHaveBeenCalled();
    await act(async () => answer(jsonResponse({ error: 'Ficheiro demasiado grande.' }, { status: 413 })));
    await screen.findByText('Ficheiro demasiado grande.');
    expect(screen.queryByRole('listitem')).toBeNull();
  });

  it('refuses to create an image from a message with attachments', async () => {
    const service = new FakeService().on('POST', '/api/files/upload', () =>
      jsonResponse({ attachment: { id: 'f1', fileName: 'a.txt', mediaType: 'text/plain' } }),
    );
    const { onSend, type } = setup({ imageMode: true, onImageModeChange: () => {} }, service);
    fireEvent.paste(screen.getByRole('textbox'), { clipboardData: { files: [file('a.txt', 'text/plain')] } });
    await screen.findByRole('listitem');
    type('um gato');
    fireEvent.click(screen.getByRole('button', { name: 'Enviar' }));
    expect(onSend).not.toHaveBeenCalled();
    expect(screen.getByText('Para criar uma imagem, retira os anexos e descreve o que queres ver.')).toBeTruthy();
  });
});

describe('text from outside', () => {
  it('merges a handed-back message without duplicating its attachments', async () => {
    const service = new FakeService().on('POST', '/api/files/upload', () =>
      jsonResponse({ attachment: { id: 'f1', fileName: 'a.txt', mediaType: 'text/plain' } }),
    );
    const onDevolvida = vi.fn();
    const { rerender, box, type } = setup({ onDevolvida }, service);
    fireEvent.paste(box(), { clipboardData: { files: [file('a.txt', 'text/plain')] } });
    await screen.findByRole('listitem');
    type('novo');
    const anexos = [
      { id: 'f0', fileName: 'antes.txt', mediaType: 'text/plain' },
      { id: 'f1', fileName: 'a.txt', mediaType: 'text/plain' },
    ];
    rerender({ onDevolvida, devolvida: { texto: 'antigo', anexos, n: 1 } });
    expect(box().value).toBe('antigo\n\nnovo');
    expect(screen.getAllByRole('listitem').map((item) => item.title)).toEqual(['antes.txt', 'a.txt']);
    expect(screen.getByText('A mensagem não foi enviada — voltou para aqui para a reenviares.')).toBeTruthy();
    expect(onDevolvida).toHaveBeenCalledTimes(1);
  });

  it('selects the bracketed place of a filled-in text', async () => {
    const { rerender, box } = setup();
    rerender({ preencher: { texto: 'Pesquisa [tema] hoje', n: 1 } });
    await waitFor(() => expect([box().selectionStart, box().selectionEnd]).toEqual([9, 15]));
    rerender({ preencher: { texto: 'Sem lugar', n: 2 } });
    await waitFor(() => expect(box().value).toBe('Sem lugar'));
    await waitFor(() => expect(box().selectionStart).toBe(9));
  });
});
