// A send in Work mode against the chat's real thread, written through the port the chat hands to
// the work feature.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ChatMessage } from '../../web/app/message-types';
import { chatStore } from '../../web/chat/chat-store';
import { chatThreadPort } from '../../web/chat/thread-port';
import { startSiteHint } from '../../web/work/client/records';
import type { WorkGroup } from '../../web/work/client/work-group';
import { sendWorkRequest, type WorkSendContext } from '../../web/work/chat/send-work-request';

const taskReply = (taskId: string): ChatMessage =>
  ({ id: 'a1', role: 'assistant', content: [{ type: 'text', text: 'Tarefa', workTaskId: taskId }] }) as ChatMessage;

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((ok, fail) => ((resolve = ok), (reject = fail)));
  return { promise, resolve, reject };
}

function contextWith(overrides: Partial<WorkSendContext> = {}) {
  const group = {
    create: vi.fn<NonNullable<WorkGroup['create']>>(async () => ({ conversationId: 'c9' })),
    read: vi.fn<NonNullable<WorkGroup['read']>>(async () => null),
    message: vi.fn<NonNullable<WorkGroup['message']>>(async () => ({ entregue: 'agora' })),
  };
  const context: WorkSendContext = {
    work: group,
    conversations: { get: vi.fn(async () => ({ messages: [taskReply('t9')] })) },
    conversationId: null,
    temporary: false,
    model: 'mock/vebo-ruvel-1',
    flags: { sessions: true, approvalMode: 'automatico', semSite: false, anexos: false },
    connectors: [],
    selection: null,
    selectionTouched: false,
    memory: { creating: false, lastRequest: null },
    thread: chatThreadPort,
    refreshList: vi.fn(),
    replaceUrl: vi.fn(),
    ...overrides,
  };
  return { context, group };
}

const settle = () => new Promise((done) => setTimeout(done, 0));

beforeEach(() => chatStore.getState().reset());

describe('sendWorkRequest', () => {
  const image = { id: 'f1', fileName: 'a.png', mediaType: 'image/png' };
  it.each<[string, Partial<WorkSendContext>, string, typeof image[], string]>([
    ['no work group', { work: undefined }, 'Vê https://a.pt', [], 'O VeboWork não está disponível neste cliente.'],
    ['a temporary conversation', { temporary: true }, 'Vê https://a.pt', [], 'Usa uma conversa guardada para acompanhar a tarefa.'],
    ['attachments not accepted', {}, 'Vê https://a.pt', [image], 'O browser cloud ainda não recebe anexos. Retira-os antes de enviar.'],
    ['no start site, sites required, no connector', {}, 'Compara preços', [], startSiteHint],
    ['a creation still under way', { memory: { creating: true, lastRequest: null } }, 'Vê https://a.pt', [], 'O pedido anterior ainda está a ser criado. Espera um instante.'],
  ])('refuses with %s, sending nothing', async (_name, overrides, text, attachments, message) => {
    const { context, group } = contextWith(overrides);
    await expect(sendWorkRequest(context, text, attachments)).rejects.toThrow(message);
    expect(group.create).not.toHaveBeenCalled();
    expect(chatStore.getState().messages).toEqual([]);
  });

  it.each<[string, Partial<WorkSendContext>]>([
    ['tasks without a site are allowed', { flags: { sessions: false, approvalMode: 'manual', semSite: true, anexos: false } }],
    ['a connector is connected', { connectors: [{ id: 'gh', ligado: true, nome: 'GitHub' }] }],
  ])('creates a task without a start site when %s', async (_name, overrides) => {
    const { context, group } = contextWith(overrides);
    await sendWorkRequest(context, 'Resume os meus pedidos', []);
    expect(group.create).toHaveBeenCalledOnce();
  });

  it('sends the request with its links, brand and mode, then opens the conversation', async () => {
    const { context, group } = contextWith({ selection: ['gh'], selectionTouched: true });
    await sendWorkRequest(context, 'Compara https://a.pt/x, https://b.pt e https://a.pt/x.', []);
    expect(group.create).toHaveBeenCalledWith({
      goal: 'Compara https://a.pt/x, https://b.pt e https://a.pt/x.',
      url: 'https://a.pt/x',
      sites: ['https://b.pt'],
      brand: 'ruvel',
      requestId: expect.any(String),
      approvalMode: 'automatico',
      conectores: ['gh'],
    });
    expect(chatStore.getState().pending).toBe(true);
    await settle();
    expect(chatStore.getState()).toMatchObject({ conversationId: 'c9', pending: false, messages: [taskReply('t9')] });
    expect(context.replaceUrl).toHaveBeenCalledWith('/chat/c9');
    expect(context.memory).toEqual({ creating: false, lastRequest: null });
  });

  it('reuses the request id after a failure, and after a conversation that did not load', async () => {
    const { context, group } = contextWith();
    group.create.mockRejectedValueOnce(new Error('Sem rede'));
    await sendWorkRequest(context, 'Vê https://a.pt', []);
    await settle();
    expect(chatStore.getState()).toMatchObject({ messages: [], error: 'Sem rede', devolvida: { texto: 'Vê https://a.pt' } });
    vi.mocked(context.conversations.get).mockRejectedValueOnce(new Error('Falhou a conversa'));
    await sendWorkRequest(context, 'Vê https://a.pt', []);
    await settle();
    await sendWorkRequest(context, 'Vê https://a.pt', []);
    await settle();
    const ids = group.create.mock.calls.map(([body]) => body.requestId);
    expect(new Set(ids).size).toBe(1);
    // After a success a new request gets a new id.
    await sendWorkRequest(context, 'Vê https://a.pt', []);
    expect(group.create.mock.calls.at(-1)![0].requestId).not.toBe(ids[0]);
  });

  it('leaves the screen alone when the user moved on before the task was created', async () => {
    const created = deferred<{ conversationId: string }>();
    const { context, group } = contextWith();
    group.create.mockImplementation(() => created.promise);
    await sendWorkRequest(context, 'Vê https://a.pt', []);
    chatStore.getState().setThread('outra', []);
    created.resolve({ conversationId: 'c9' });
    await settle();
    expect(chatStore.getState().conversationId).toBe('outra');
    expect(context.conversations.get).not.toHaveBeenCalled();
    expect(context.replaceUrl).not.toHaveBeenCalled();
  });

  it.each([
    ['question', { id: 'p1', texto: 'Cor?' }, { perguntaId: 'p1' }],
    ['approval', null, {}],
  ])('sends the text to the session while the latest task waits on a %s', async (status, question, extra) => {
    const { context, group } = contextWith();
    group.read.mockResolvedValue({ id: 't1', status, sessionId: 's1', question });
    chatStore.getState().setThread('c1', [taskReply('t1')]);
    await sendWorkRequest(context, 'Azul', []);
    expect(group.message).toHaveBeenCalledWith('s1', { texto: 'Azul', requestId: expect.any(String), ...extra });
    expect(group.create).not.toHaveBeenCalled();
  });

  it('creates a new task in the conversation once its latest task has ended, no site needed', async () => {
    const { context, group } = contextWith({ conversationId: 'c1' });
    group.read.mockResolvedValue({ id: 't1', status: 'done', sessionId: 's1' });
    chatStore.getState().setThread('c1', [taskReply('t1')]);
    await sendWorkRequest(context, 'Agora outra coisa', []);
    expect(group.message).not.toHaveBeenCalled();
    expect(group.create).toHaveBeenCalledWith(expect.objectContaining({ conversationId: 'c1', url: '' }));
  });
});
