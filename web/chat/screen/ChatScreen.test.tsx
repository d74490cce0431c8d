import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { ConversationSummary, ModelRecord } from '../../app/api-types';
import { PlatformProvider, TransportProvider, type PlatformAdapter } from '../../app/providers';
import { FakeService, FakeTransport, jsonResponse, sseResponse } from '../../test/fake-service';
import { chatStore } from '../chat-store';
import { chatOptions, effectiveReasoning, replyOptions, verifyOptions } from './chat-options';
import { ChatScreen, type ChatScreenProps } from './ChatScreen';

const models: ModelRecord[] = [
  { spec: 'runpod/vebozelto', label: 'Vebo Zelto 2' },
  { spec: 'mock/vebo-ruvel-1', label: 'Vebo Ruvel 1', vision: true },
  { spec: 'deepseek/deepseek-v4-flash', label: 'Vebo Lirvo 1' },
  { spec: 'vebo/dravio-1', label: 'Vebo Dravio 1', reasoningModes: ['off'] },
];

describe('request options', () => {
  const attachment = { id: 'f1', fileName: 'a.txt', mediaType: 'text/plain' };
  const sw = (imageMode: boolean, webMode: boolean, temporary: boolean, imageModelAvailable = true) => ({
    imageMode,
    webMode,
    temporary,
    imageModelAvailable,
  });

  it.each([
    ['auto, plain', 'auto', sw(false, false, false), { profile: 'balanced', reasoning: 'off' }],
    ['model, plain', 'mock/x', sw(false, false, false), { model: 'mock/x', reasoning: 'off' }],
    ['auto, image', 'auto', sw(true, false, false), { profile: 'balanced', imageGeneration: true, reasoning: 'off' }],
    ['model, web', 'mock/x', sw(false, true, false), { model: 'mock/x', webSearch: true, reasoning: 'off' }],
    ['image wins over web', 'auto', sw(true, true, false), { profile: 'balanced', imageGeneration: true, reasoning: 'off' }],
    ['image without the image model', 'auto', sw(true, true, false, false), { profile: 'balanced', webSearch: true, reasoning: 'off' }],
    ['temporary', 'mock/x', sw(false, false, true), { model: 'mock/x', temporary: true, reasoning: 'off' }],
    ['model, web, temporary', 'mock/x', sw(false, true, true), { model: 'mock/x', webSearch: true, temporary: true, reasoning: 'off' }],
  ])('%s', (_, choice, switches, body) => {
    expect(chatOptions(choice, 'off', switches)).toEqual(body);
  });

  it('adds attachments only when there are some, and keeps the image model out of replies and checks', () => {
    expect(chatOptions('auto', 'low', sw(false, false, false), [attachment])).toEqual({
      profile: 'balanced',
      attachments: [attachment],
      reasoning: 'low',
    });
    expect(replyOptions('auto', 'high')).toEqual({ reasoning: 'high' });
    expect(replyOptions('mock/x', 'high')).toEqual({ model: 'mock/x', reasoning: 'high' });
    expect(verifyOptions('auto', 'off', sw(true, true, false))).toEqual({ profile: 'balanced', webSearch: true, reasoning: 'off' });
  });

  it.each([
    // Lirvo offers off, low, high, max: no "medium"
    ['deepseek/deepseek-v4-flash', 'medium', 'off'],
    ['deepseek/deepseek-v4-flash', 'high', 'high'],
    // auto: the levels every chat model shares (Zelto and Ruvel: all; Lirvo: off, low, high, max)
    ['auto', 'high', 'high'],
    ['auto', 'medium', 'off'],
    ['gone/model', 'low', 'off'],
  ])('%s at %s is sent as %s', (choice, level, sent) => {
    expect(effectiveReasoning(models, choice, level)).toBe(sent);
  });
});

function setup(props: Partial<ChatScreenProps> = {}) {
  const service = new FakeService()
    .on('GET', '/api/groups', () => jsonResponse({ groups: [] }))
    .on('POST', '/api/chat/warmup', () => new Response(null, { status: 204 }))
    .on('POST', '/api/chat', () =>
      sseResponse([{ type: 'delta', text: 'Olá' }, { type: 'done', reason: 'complete' }], {
        headers: { 'x-conversation-id': 'c1', 'x-message-id': 'm2' },
      }),
    )
    .on('GET', '/api/conversations', () => jsonResponse({ conversations: [], nextCursor: null }));
  const platform: PlatformAdapter = { navigate: vi.fn(), replaceUrl: vi.fn(), copyText: async () => {} };
  const all: ChatScreenProps = {
    user: { name: 'Ana Silva', email: 'ana@example.pt' },
    models,
    conversations: [],
    onSignOut: vi.fn(),
    onOpenSettings: vi.fn(),
    onExportDocument: vi.fn(),
    ...props,
  };
  const view = render(
    <TransportProvider transport={new FakeTransport(service)}>
      <PlatformProvider adapter={platform}>
        <ChatScreen {...all} />
      </PlatformProvider>
    </TransportProvider>,
  );
  const composer = () => screen.getByRole('textbox', { name: /Escreve/ }) as HTMLTextAreaElement;
  return { service, platform, view, composer };
}

// A stored thread of `length` messages, user and reply in turn, ids `<conversation>-m<i>`.
function threadOf(conversationId: string, length: number) {
  return Array.from({ length }, (_, i) => ({
    id: `${conversationId}-m${i}`,
    conversationId,
    parentId: i ? `${conversationId}-m${i - 1}` : null,
    role: (i % 2 ? 'assistant' : 'user') as 'user' | 'assistant',
    content: [{ type: 'text' as const, text: `t${i}` }],
    text: `t${i}`,
    model: null,
    status: 'complete' as const,
    inputTokens: 0,
    outputTokens: 0,
    costUsd: 0,
    error: null,
    createdAt: '2026-01-01T00:00:00Z',
  }));
}

describe('ChatScreen', () => {
  it.each(['chat', 'help'] as const)('sends the same request in "%s" mode', async (initialMode) => {
    const { service, composer } = setup({ initialMode });
    fireEvent.change(composer(), { target: { value: 'olá' } });
    fireEvent.keyDown(composer(), { key: 'Enter' });
    await waitFor(() => expect(service.requests.some((r) => r.path === '/api/chat')).toBe(true));
    const body = service.requests.find((r) => r.path === '/api/chat')?.body;
    expect(body).toEqual({
      content: [{ type: 'text', text: 'olá' }],
      profile: 'balanced',
      reasoning: 'off',
      interfaceInteligente: 3,
    });
  });

  it('welcomes by mode and shows no task mode without the service task group', () => {
    setup({ initialMode: 'work' });
    expect(screen.getByText('O que vamos criar hoje?')).toBeTruthy();
    expect(screen.getByRole('textbox', { name: 'Escreve uma mensagem…' })).toBeTruthy();
  });

  it('starts a new conversation from the keyboard and moves typing to the composer', () => {
    const { platform, composer } = setup();
    act(() => chatStore.getState().setThread('c9', []));
    document.body.focus();
    fireEvent.keyDown(window, { key: 'O', ctrlKey: true, shiftKey: true });
    expect(chatStore.getState().conversationId).toBeNull();
    expect(platform.navigate).toHaveBeenCalledWith('/chat');
    (document.activeElement as HTMLElement | null)?.blur();
    fireEvent.keyDown(window, { key: 'a' });
    expect(document.activeElement).toBe(composer());
  });

  it('leaves the keyboard alone while a modal dialog is open or a field has the focus', () => {
    const { platform, composer } = setup();
    const other = document.createElement('input');
    document.body.append(other);
    other.focus();
    fireEvent.keyDown(window, { key: 'a' });
    expect(document.activeElement).toBe(other);
    const modal = document.createElement('div');
    modal.setAttribute('aria-modal', 'true');
    document.body.append(modal);
    other.blur();
    fireEvent.keyDown(window, { key: 'a' });
    fireEvent.keyDown(window, { key: 'o', metaKey: true, shiftKey: true });
    expect(document.activeElement).not.toBe(composer());
    expect(platform.navigate).not.toHaveBeenCalled();
    modal.remove();
    other.remove();
  });

  it('titles the window after the open conversation, and renames it from the header', async () => {
    const conversation = { id: 'c1', title: 'Receitas', pinned: false, groupId: null, lastMessageAt: null };
    const { service } = setup({ conversations: [conversation], initialConversation: conversation, initialMessages: [] });
    service.on('PATCH', '/api/conversations/c1', () => jsonResponse({ conversation: { ...conversation, title: 'Jantar' } }));
    await waitFor(() => expect(document.title).toBe('Receitas — VeboChat'));
    fireEvent.click(screen.getByTitle('Clicar para renomear'));
    const field = screen.getByRole('textbox', { name: 'Novo título' });
    fireEvent.change(field, { target: { value: 'Jantar' } });
    fireEvent.keyDown(field, { key: 'Enter' });
    fireEvent.blur(field);
    await waitFor(() => expect(document.title).toBe('Jantar — VeboChat'));
    expect(screen.getAllByText('Jantar').length).toBeGreaterThanOrEqual(2);
    expect(service.last()).toMatchObject({ method: 'PATCH', body: { title: 'Jantar' } });
  });

  it('opens a long thread newest first and ends with the whole thread in order', async () => {
    const conversation = { id: 'c2', title: 'Longa', pinned: false, groupId: null, lastMessageAt: null };
    const thread = threadOf('c2', 30);
    setup({ conversations: [conversation], initialConversation: conversation, initialMessages: thread });
    const drawn = () => [...document.querySelectorAll('.vb-thread-inner .vb-msg[id]')].map((row) => row.id);
    expect(drawn().length).toBeLessThan(30);
    expect(drawn().at(-1)).toBe('msg-c2-m29');
    await waitFor(() => expect(drawn()).toEqual(thread.map((m) => `msg-${m.id}`)));
    expect(chatStore.getState().messages.map((m) => m.id)).toEqual(thread.map((m) => m.id));
  });

  // The store keeps the thread of the screen before: the next screen must not draw it only to drop
  // it (another conversation, a new chat), nor draw it whole before the opening slices it (the same
  // conversation opened again).
  it.each([
    ['another conversation', 'c3', 2],
    ['a new chat', null, 0],
    ['the same conversation again', 'c-left', 60],
  ])('opening %s after a long thread drops no row of it', async (_, id, rows) => {
    // Five opening slices and more than two groups of rows: long enough, and light for the DOM double.
    const left = threadOf('c-left', 60);
    act(() => chatStore.getState().setThread('c-left', left));
    const dropped: string[] = [];
    // Removed nodes keep their rows.
    const watch = new MutationObserver((records) => {
      for (const record of records)
        for (const node of record.removedNodes)
          if (node instanceof Element) for (const row of node.querySelectorAll('.vb-msg[id]')) dropped.push(row.id);
    });
    watch.observe(document.body, { childList: true, subtree: true });
    const conversation = { id: id ?? '', title: 'Outra', pinned: false, groupId: null, lastMessageAt: null };
    const messages = id === 'c-left' ? left : threadOf('c3', 2);
    setup(id ? { conversations: [conversation], initialConversation: conversation, initialMessages: messages } : {});
    if (id) await waitFor(() => expect(document.querySelectorAll('.vb-thread-inner .vb-msg[id]').length).toBe(rows), { timeout: 5000 });
    else expect(screen.getByRole('textbox', { name: 'Escreve uma mensagem…' })).toBeTruthy();
    await act(async () => {});
    watch.disconnect();
    expect(dropped).toEqual([]);
    expect(chatStore.getState().conversationId).toBe(id);
  });
});

describe('the conversation list and the header tell the truth', () => {
  const summary = (id: string, title: string) => ({ id, title, pinned: false, groupId: null, lastMessageAt: null });
  const receitas = summary('c1', 'Receitas');
  const viagens = summary('c2', 'Viagens');

  // The chat screen under a stand-in for the root: every navigation reloads the list through the
  // same service client, and the reloaded list comes back as the screen's `conversations`.
  function withRoot(service: FakeService, props: Partial<ChatScreenProps>) {
    const transport = new FakeTransport(service);
    const navigated: string[] = [];
    let view: ReturnType<typeof render> | undefined;
    const screenWith = (conversations: ConversationSummary[]) => (
      <TransportProvider transport={transport}>
        <PlatformProvider adapter={platform}>
          <ChatScreen
            user={{ name: 'Ana', email: 'ana@example.pt' }}
            models={models}
            onSignOut={vi.fn()}
            onOpenSettings={vi.fn()}
            onExportDocument={vi.fn()}
            {...props}
            conversations={conversations}
          />
        </PlatformProvider>
      </TransportProvider>
    );
    const platform: PlatformAdapter = {
      navigate: (path) => {
        navigated.push(path);
        void transport.conversations.list().then((list) => view?.rerender(screenWith(list)));
      },
      replaceUrl: vi.fn(),
      copyText: async () => {},
    };
    view = render(screenWith(props.conversations ?? []));
    return { navigated };
  }

  const sidebarTitles = () => [...document.querySelectorAll('.vb-sidebar .vb-conversation-title')].map((e) => e.textContent);
  const headerTitle = () => screen.getByTitle('Clicar para renomear').textContent;

  it('keeps a deleted open conversation out of the sidebar, and reloads only after the slow delete is answered', async () => {
    let stored = [receitas, viagens];
    let answerDelete: (response: Response) => void = () => {};
    const service = new FakeService()
      .on('GET', '/api/groups', () => jsonResponse({ groups: [] }))
      .on('GET', '/api/conversations', () => jsonResponse({ conversations: stored, nextCursor: null }))
      .on('DELETE', '/api/conversations/c1', () => new Promise<Response>((done) => (answerDelete = done)));
    const { navigated } = withRoot(service, { conversations: stored, initialConversation: receitas, initialMessages: [] });
    const row = screen.getByText('Receitas', { selector: '.vb-sidebar *' }).closest('.vb-conversation-row') as HTMLElement;
    fireEvent.click(within(row).getByRole('button', { name: 'Opções' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Apagar' }));
    fireEvent.click(screen.getByRole('menuitem', { name: 'Apagar mesmo?' }));
    expect(navigated).toEqual(['/chat']);
    expect(sidebarTitles()).toEqual(['Viagens']);

    await new Promise((done) => setTimeout(done, 30));
    const listCalls = () => service.requests.filter((r) => r.path.startsWith('/api/conversations')).map((r) => `${r.method} ${r.path}`);
    expect(listCalls()).toEqual(['DELETE /api/conversations/c1']);
    stored = [viagens];
    await act(async () => answerDelete(new Response(null, { status: 204 })));
    await waitFor(() => expect(listCalls()).toEqual(['DELETE /api/conversations/c1', 'GET /api/conversations']));
    await act(() => new Promise((done) => setTimeout(done, 0)));
    expect(sidebarTitles()).toEqual(['Viagens']);
  });

  it('names the open conversation in the header while the archived view is shown', async () => {
    const created = summary('c5', 'Ideias de jantar');
    const service = new FakeService()
      .on('GET', '/api/groups', () => jsonResponse({ groups: [] }))
      .on('POST', '/api/chat/warmup', () => new Response(null, { status: 204 }))
      .on('POST', '/api/chat', () =>
        sseResponse([{ type: 'delta', text: 'Olá' }, { type: 'title', title: created.title }, { type: 'done', reason: 'complete' }], {
          headers: { 'x-conversation-id': 'c5', 'x-message-id': 'm2' },
        }),
      )
      .on('GET', '/api/conversations', (request) =>
        jsonResponse({ conversations: request.query.get('archived') ? [summary('c9', 'Antiga')] : [created, viagens], nextCursor: null }),
      );
    withRoot(service, { conversations: [viagens] });
    const composer = screen.getByRole('textbox', { name: /Escreve/ });
    fireEvent.change(composer, { target: { value: 'Ideias de jantar' } });
    fireEvent.keyDown(composer, { key: 'Enter' });
    await waitFor(() => expect(service.requests.some((r) => r.query.get('limit') === '60')).toBe(true));
    await waitFor(() => expect(headerTitle()).toBe('Ideias de jantar'));
    fireEvent.click(document.querySelector<HTMLElement>('.vb-user')!);
    fireEvent.click(screen.getByRole('menuitem', { name: /Conversas arquivadas/ }));
    await waitFor(() => expect(sidebarTitles()).toEqual(['Antiga']));
    expect(headerTitle()).toBe('Ideias de jantar');
    expect(document.title).toBe('Ideias de jantar — VeboChat');
  });

  it('shows a new conversation’s title in the header and the sidebar while its first reply is still coming', async () => {
    let finish = () => {};
    const events = new ReadableStream<Uint8Array>({
      start(controller) {
        const encoder = new TextEncoder();
        for (const event of [{ type: 'delta', text: 'Olá' }, { type: 'title', title: 'Receitas de verão' }]) {
          controller.enqueue(encoder.encode(`data: ${JSON.stringify(event)}\n\n`));
        }
        finish = () => {
          controller.enqueue(encoder.encode(`data: ${JSON.stringify({ type: 'done', reason: 'complete' })}\n\n`));
          controller.close();
        };
      },
    });
    const service = new FakeService()
      .on('GET', '/api/groups', () => jsonResponse({ groups: [] }))
      .on('POST', '/api/chat/warmup', () => new Response(null, { status: 204 }))
      .on('GET', '/api/conversations', () => jsonResponse({ conversations: [viagens], nextCursor: null }))
      .on('POST', '/api/chat', () =>
        new Response(events, { headers: { 'content-type': 'text/event-stream', 'x-conversation-id': 'c5', 'x-message-id': 'm2' } }),
      );
    withRoot(service, { conversations: [viagens] });
    const composer = screen.getByRole('textbox', { name: /Escreve/ });
    fireEvent.change(composer, { target: { value: 'Ideias de jantar' } });
    fireEvent.keyDown(composer, { key: 'Enter' });
    await waitFor(() => expect(sidebarTitles()).toEqual(['Receitas de verão', 'Viagens']));
    expect(headerTitle()).toBe('Receitas de verão');
    expect(chatStore.getState().streamingId).toBe('m2');
    await act(async () => finish());
    await waitFor(() => expect(chatStore.getState().streamingId).toBeNull());
  });
});
