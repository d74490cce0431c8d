// Sending a message, editing one, regenerating a reply, switching branches, stopping a reply and
// picking up one that was still being written. The user's message shows at once; every failure
// ends as a store state that the message list shows.
import { useMemo, useRef } from 'react';
import type { Attachment, ChatRequest } from '../app/api-types';
import type { ChatMessage, ContentPart } from '../app/message-types';
import { imageModelId } from '../app/model-ids';
import { usePlatform, useTransport, type PlatformAdapter } from '../app/providers';
import { ErroDoServidor, sendErrorText } from '../app/server-error';
import { messageOf } from '../app/ui/text';
import { toast } from '../app/ui/toast';
import { markReasoningResumed } from '../render/reasoning-memory';
import { chatStore } from './chat-store';
import { attachmentIdsOf, attachmentParts, newUserMessage } from './messages';
import { browserTiming, createStreamReader, type ChatClient, type ChatStore, type ChatTiming } from './stream-reader';

const stopFailedText = 'Não foi possível parar.';
const stillEndingText = 'A resposta anterior ainda está a terminar. Tenta novamente dentro de instantes.';
const idleChecks = 40;
const idleCheckMs = 100;

export interface ChatCallbacks {
  onConversationCreated?: (conversationId: string) => void;
  onTitulo?: (conversationId: string, title: string) => void;
}

export interface SendOptions {
  attachments?: Attachment[];
  model?: string;
  profile?: string;
  reasoning?: string;
  temporary?: boolean;
  webSearch?: boolean;
  imageGeneration?: boolean;
}

export interface ModelOptions {
  model?: string;
  reasoning?: string;
}

export interface ChatActions {
  send(text: string, options?: SendOptions): Promise<void>;
  edit(message: ChatMessage, text: string, options?: ModelOptions): Promise<void>;
  regenerate(replyId: string, options?: ModelOptions): Promise<void>;
  switchBranch(messageId: string): Promise<void>;
  stop(): Promise<void>;
  resumeIfStreaming(thread: ChatMessage[]): Promise<void>;
}

export interface ChatDeps {
  client: ChatClient;
  platform: Pick<PlatformAdapter, 'replaceUrl'>;
  callbacks: () => ChatCallbacks;
  chat?: ChatStore;
  timing?: ChatTiming;
}

interface Run {
  request: ChatRequest;
  optimistic?: ChatMessage;
  // The thread shown while the request runs (edits and regenerations), from the current one.
  view?: (thread: ChatMessage[]) => ChatMessage[];
  handBack?: { text: string; attachments: Attachment[] };
  reload: boolean;
  failureModel: string | null;
}

const modelOptions = ({ model, reasoning }: ModelOptions) => ({
  ...(model ? { model } : {}),
  ...(reasoning ? { reasoning } : {}),
});

function threadUpTo(thread: ChatMessage[], id: string): ChatMessage[] {
  const index = thread.findIndex((m) => m.id === id);
  return index === -1 ? thread : thread.slice(0, index);
}

// After an edit or a regeneration the service's thread replaces the one shown; a newer request
// already under way keeps what it added.
async function reloadThread(client: ChatClient, chat: ChatStore, conversation: string): Promise<void> {
  const seen = new Set(chat.getState().messages.map((m) => m.id));
  const thread = await client.conversations.get(conversation);
  const state = chat.getState();
  if (state.conversationId !== conversation) return;
  if (state.pending || state.streamingId) {
    chat.setState({ messages: [...thread.messages, ...state.messages.filter((m) => !seen.has(m.id))] });
  } else {
    state.setThread(conversation, thread.messages);
  }
}

// A new message after the end of the thread; nothing to send gives no job.
function sendJob(chat: ChatStore, text: string, options: SendOptions): Run | null {
  const attachments = options.attachments ?? [];
  const parts: ContentPart[] = [...(text !== '' ? [{ type: 'text' as const, text }] : []), ...attachmentParts(attachments)];
  if (parts.length === 0) return null;
  const state = chat.getState();
  const ids = attachments.map((a) => a.id);
  return {
    request: {
      content: parts,
      ...(options.model ? { model: options.model } : {}),
      ...(options.profile ? { profile: options.profile } : {}),
      ...(options.reasoning ? { reasoning: options.reasoning } : {}),
      ...(ids.length > 0 ? { attachmentIds: ids } : {}),
      ...(options.temporary ? { temporary: true } : {}),
      ...(options.webSearch ? { webSearch: true } : {}),
      ...(options.imageGeneration ? { imageGeneration: true } : {}),
    },
    optimistic: newUserMessage(parts, state.conversationId ?? '', state.messages.at(-1)?.id ?? null),
    handBack: { text, attachments },
    reload: false,
    failureModel: options.imageGeneration ? imageModelId : (options.model ?? null),
  };
}

// A new version of a user message, keeping its images and files; an edit under an image reply
// asks for an image again.
function editJob(chat: ChatStore, message: ChatMessage, text: string, options: ModelOptions): Run {
  const parts: ContentPart[] = [
    { type: 'text', text },
    ...message.content.filter((part) => part.type === 'image' || part.type === 'file'),
  ];
  const ids = attachmentIdsOf(parts);
  const image = chat.getState().messages.some((m) => m.parentId === message.id && m.model === imageModelId);
  return {
    request: {
      ...modelOptions(options),
      content: parts,
      parentId: message.parentId,
      ...(ids.length > 0 ? { attachmentIds: ids } : {}),
      ...(image ? { imageGeneration: true } : {}),
    },
    optimistic: newUserMessage(parts, message.conversationId, message.parentId),
    view: (thread) => threadUpTo(thread, message.id),
    reload: true,
    failureModel: image ? imageModelId : (options.model ?? null),
  };
}

// Another version of a reply; an image reply is made again as an image.
function regenerateJob(chat: ChatStore, replyId: string, options: ModelOptions): Run {
  const reply = chat.getState().messages.find((m) => m.id === replyId);
  const image = reply?.model === imageModelId;
  return {
    request: {
      ...modelOptions(options),
      content: [{ type: 'text', text: '' }],
      regenerateOf: replyId,
      ...(image ? { imageGeneration: true } : {}),
    },
    view: (thread) => threadUpTo(thread, replyId),
    reload: true,
    failureModel: image ? imageModelId : (options.model ?? null),
  };
}

function isBusy(chat: ChatStore): boolean {
  const state = chat.getState();
  return state.streamingId !== null || state.pending;
}

// Stops the reply under way (or marks the pending request to be stopped) before a new request,
// then waits for the store to be idle. False when the new request must not go.
async function makeWay(chat: ChatStore, client: ChatClient, timing: ChatTiming): Promise<boolean> {
  const state = chat.getState();
  state.pedirParagem();
  if (state.streamingId) {
    try {
      await client.stop(state.streamingId);
    } catch (error) {
      toast.error(messageOf(error, stopFailedText));
      return false;
    }
  }
  for (let check = 0; check < idleChecks && isBusy(chat); check++) await timing.sleep(idleCheckMs);
  if (!isBusy(chat)) return true;
  toast.error(stillEndingText);
  return false;
}

export function createChat({ client, platform, callbacks, chat = chatStore, timing = browserTiming }: ChatDeps): ChatActions {
  const reader = createStreamReader(client, chat, timing);
  // The run whose request is pending: only it may clear the pending mark when it is abandoned.
  let pendingRun: object | null = null;

  const busy = () => isBusy(chat);

  const giveUpPending = (run: object) => {
    if (pendingRun !== run) return;
    pendingRun = null;
    if (chat.getState().pending) chat.setState({ pending: false, stopping: false });
  };

  async function run(job: Run): Promise<void> {
    const token = {};
    const startedIn = chat.getState().conversationId;
    let conversation = startedIn;
    const handBack = () => {
      if (job.handBack) chat.getState().devolverAoComposer(job.handBack.text, job.handBack.attachments);
    };
    const optimisticShown = () => !job.optimistic || chat.getState().messages.some((m) => m.id === job.optimistic?.id);

    // Only a busy store makes the run wait; otherwise the message shows at once.
    if (busy()) {
      if (!(await makeWay(chat, client, timing))) {
        handBack();
        return;
      }
      if (chat.getState().conversationId !== startedIn) return;
    }

    const kept = chat.getState().messages;
    chat.setState({ stopping: false });
    if (job.view) chat.getState().esperar(job.view(kept));
    else if (!job.optimistic) chat.getState().esperar();
    if (job.optimistic) chat.getState().showPendingUser(job.optimistic);
    pendingRun = token;
    // Opening another conversation abandons this request: the pending mark must not follow the
    // user there, nor hold up the next send there.
    const unsubscribe = chat.subscribe((state) => {
      if (state.conversationId !== conversation) giveUpPending(token);
    });

    try {
      const conversationId = chat.getState().conversationId;
      const reply = await client.send({
        ...job.request,
        ...(conversationId ? { conversationId } : {}),
        interfaceInteligente: 3,
      });
      if (chat.getState().conversationId !== conversation || !optimisticShown()) {
        reply.disconnect();
        giveUpPending(token);
        return;
      }

      pendingRun = null;
      conversation = reply.conversationId;
      chat.setState({ conversationId: conversation });
      chat.getState().startStreaming(reply.messageId, job.optimistic);
      if (chat.getState().stopping) {
        // The user pressed stop while the request was pending: the reply's id is known now.
        client.stop(reply.messageId).catch((error: unknown) => {
          chat.setState({ stopping: false });
          toast.error(messageOf(error, stopFailedText));
        });
      }

      await reader.read(reply.messageId, reply.events, {
        model: job.failureModel,
        onTitulo: (id, title) => callbacks().onTitulo?.(id, title),
      });

      if (chat.getState().conversationId !== conversation) return;
      if (job.reload) await reloadThread(client, chat, conversation);
      if (startedIn === null) {
        platform.replaceUrl(`/chat/${conversation}`);
        callbacks().onConversationCreated?.(conversation);
      }
    } catch (error) {
      giveUpPending(token);
      if (chat.getState().conversationId !== conversation || !optimisticShown()) return;
      if (job.optimistic) chat.getState().dropMessage(job.optimistic.id);
      if (job.view) chat.setState({ messages: kept });
      handBack();
      chat.getState().failStreaming(sendErrorText(error), undefined, error instanceof ErroDoServidor ? error.code : undefined);
    } finally {
      unsubscribe();
      if (pendingRun === token) pendingRun = null;
    }
  }

  return {
    send(text, options = {}) {
      const job = sendJob(chat, text, options);
      return job ? run(job) : Promise.resolve();
    },

    edit(message, text, options = {}) {
      return run(editJob(chat, message, text, options));
    },

    regenerate(replyId, options = {}) {
      return run(regenerateJob(chat, replyId, options));
    },

    async switchBranch(messageId) {
      const conversation = chat.getState().conversationId;
      if (!conversation) return;
      const thread = await client.conversations.switchBranch(conversation, messageId);
      if (chat.getState().conversationId === conversation) chat.getState().setThread(conversation, thread);
    },

    async stop() {
      const state = chat.getState();
      if (!busy()) return;
      state.pedirParagem();
      if (!state.streamingId) return;
      try {
        await client.stop(state.streamingId);
      } catch (error) {
        chat.setState({ stopping: false });
        toast.error(messageOf(error, stopFailedText));
      }
    },

    resumeIfStreaming(thread) {
      const last = thread.at(-1);
      const state = chat.getState();
      if (!last || last.role !== 'assistant' || last.status !== 'streaming' || state.streamingId === last.id) {
        return Promise.resolve();
      }
      chat.setState({ messages: state.messages.filter((m) => m.id !== last.id) });
      markReasoningResumed(last.id);
      chat.getState().startStreaming(last.id);
      chat.getState().setStreamingText(last.text);
      return reader.read(last.id, client.resume(last.id, last.text.length), {
        startText: last.text,
        base: last,
        model: last.model,
        onTitulo: (id, title) => callbacks().onTitulo?.(id, title),
      });
    },
  };
}

export function useChat(callbacks: ChatCallbacks = {}): ChatActions {
  const transport = useTransport();
  const platform = usePlatform();
  const latest = useRef(callbacks);
  latest.current = callbacks;
  return useMemo(() => createChat({ client: transport, platform, callbacks: () => latest.current }), [transport, platform]);
}
