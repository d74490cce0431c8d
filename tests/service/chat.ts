// The chat: a request starts a reply that the service writes at its own pace,
// whether or not a client is reading. Readers get the events as server-sent
// events; a reader that lost its connection resumes from the number of UTF-16
// units of text it holds. A stop ends the reply with "done" and "stopped".
import type { ServerResponse } from 'node:http';
import { HttpError, optionalBoolean, optionalString, requiredString, sendJson, type JsonObject } from './http.ts';
import { jsonBody, type Ctx, type Route, type ScriptedReply, type Service } from './context.ts';
import {
  addMessage,
  createConversation,
  nowIso,
  ownConversation,
  ownMessage,
  owned,
  thread,
  type Conversation,
  type Message,
  type MessageStatus,
} from './store.ts';
import { DEFAULT_MODEL, IMAGE_MODEL, REASONING_LEVELS, isModel } from './models.ts';
import { floodText, type DeltaFlood, takeDeltaFlood, writeDeltaFlood } from './bulk-chat.ts';
import { chooseReply, fixedPieces, pieces, scriptedText, titleFor, type ChatEvent, type Prompt, type Reply } from './replies.ts';

export interface Generation {
  conversation: Conversation;
  message: Message;
  // Events still to be written into the reply, in order; the last ends it.
  queue: ChatEvent[];
  citations: JsonObject[] | null;
  // The "done" or "error" event once the reply has ended.
  final: ChatEvent | null;
  readers: Set<(event: ChatEvent) => void>;
  cancelTimer: (() => void) | null;
  startedAt: number;
}

function planEvents(prompt: Prompt, title: string | null, scripted: ScriptedReply | null): ChatEvent[] {
  const reply: Reply = scripted ? { before: [], text: scriptedText(scripted) } : chooseReply(prompt);
  const events: ChatEvent[] = [...reply.before];
  const texts = scripted ? fixedPieces(reply.text, scripted.pieceChars) : pieces(reply.text);
  const deltas = texts.map((text): ChatEvent => ({ type: 'delta', text }));
  // A new conversation is named once the reply is under way.
  const titleEvents: ChatEvent[] = title === null ? [] : [{ type: 'title', title }];
  events.push(...deltas.slice(0, 1), ...titleEvents, ...deltas.slice(1));
  events.push(reply.failure === undefined ? { type: 'done' } : { type: 'error', message: reply.failure });
  return events;
}

function publish(gen: Generation, event: ChatEvent): void {
  for (const reader of [...gen.readers]) reader(event);
}

function finish(svc: Service, gen: Generation, status: MessageStatus, errorText?: string): void {
  if (gen.final) return;
  gen.cancelTimer?.();
  gen.cancelTimer = null;
  gen.queue = [];
  const { message, conversation } = gen;
  const generationMs = Math.max(0, svc.store.clock.now() - gen.startedAt);
  const content: JsonObject[] = message.text === '' ? [] : [{ type: 'text', text: message.text }];
  for (const citation of gen.citations ?? []) content.push({ type: 'citation', ...citation });
  message.content = content;
  message.status = status;
  message.generationMs = generationMs;
  message.error = errorText ?? null;
  conversation.lastMessageAt = nowIso(svc.store);
  gen.final =
    status === 'error'
      ? { type: 'error', message: errorText ?? '', generationMs }
      : {
          type: 'done',
          reason: status === 'stopped' ? 'stopped' : 'complete',
          usage: { inputTokens: message.inputTokens, outputTokens: message.outputTokens },
          generationMs,
          model: message.model,
          content,
        };
  publish(gen, gen.final);
  gen.readers.clear();
}

function emitNext(svc: Service, gen: Generation): void {
  gen.cancelTimer = null;
  const event = gen.queue.shift();
  if (!event || gen.final) return;
  if (event.type === 'done') return finish(svc, gen, 'complete');
  if (event.type === 'error') return finish(svc, gen, 'error', event.message as string);
  if (event.type === 'delta') {
    gen.message.text += event.text as string;
    gen.message.outputTokens += 1;
  } else if (event.type === 'citations') {
    gen.citations = event.citations as JsonObject[];
  } else if (event.type === 'title') {
    gen.conversation.title = event.title as string;
  }
  publish(gen, event);
  schedule(svc, gen);
}

// The pause is read for every event, so a test can slow a reply already running.
function schedule(svc: Service, gen: Generation): void {
  const delay = svc.controls.eventDelayMs;
  if (delay > 0) {
    const timer = setTimeout(() => emitNext(svc, gen), delay);
    gen.cancelTimer = () => clearTimeout(timer);
  } else {
    const immediate = setImmediate(() => emitNext(svc, gen));
    gen.cancelTimer = () => clearImmediate(immediate);
  }
}

export function stopGeneration(svc: Service, gen: Generation): void {
  finish(svc, gen, 'stopped');
}

// Ends every reply of a conversation (all of them without one), e.g. before a delete.
export function cancelGenerations(svc: Service, conversationId?: string): void {
  for (const [id, gen] of svc.generations) {
    if (conversationId !== undefined && gen.conversation.id !== conversationId) continue;
    stopGeneration(svc, gen);
    svc.generations.delete(id);
  }
}

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

function writeEvent(res: ServerResponse, event: ChatEvent, then?: () => void): void {
  res.write(`data: ${JSON.stringify(event)}\n\n`, then);
}

function openStream(res: ServerResponse, gen: Generation): void {
  res.writeHead(200, {
    'content-type': 'text/event-stream; charset=utf-8',
    'cache-control': 'no-store',
    'x-accel-buffering': 'no',
    'x-conversation-id': gen.conversation.id,
    'x-message-id': gen.message.id,
  });
  res.flushHeaders();
}

// Sends a reply to one reader from the cursor on: what exists already, then the
// events as they come. A pending cut drops the connection once that many UTF-16
// units of text went out on it (never between the two halves of a surrogate pair).
function streamTo(svc: Service, res: ServerResponse, gen: Generation, cursor: number): void {
  const { cut } = svc.controls;
  let cutLeft = cut ? cut.afterChars : null;
  if (cut && --cut.streams === 0) svc.controls.cut = null;
  let open = true;

  const send = (event: ChatEvent): void => {
    if (!open) return;
    if (event.type === 'delta' && cutLeft !== null) {
      const text = event.text as string;
      if (text.length >= cutLeft) {
        let keep = cutLeft;
        if (keep > 0 && keep < text.length && isHighSurrogate(text.charCodeAt(keep - 1))) keep -= 1;
        open = false;
        gen.readers.delete(send);
        if (keep > 0) writeEvent(res, { type: 'delta', text: text.slice(0, keep) }, () => res.destroy());
        else res.destroy();
        return;
      }
      cutLeft -= text.length;
    }
    writeEvent(res, event);
    if (event.type === 'done' || event.type === 'error') {
      open = false;
      res.end();
    }
  };

  res.on('close', () => {
    open = false;
    gen.readers.delete(send);
  });
  const sofar = gen.message.text;
  if (cursor < sofar.length) send({ type: 'delta', text: sofar.slice(cursor) });
  if (gen.citations) send({ type: 'citations', citations: gen.citations });
  if (gen.final) send(gen.final);
  else if (open) gen.readers.add(send);
}

// --- the chat request ---

function ownFileName(ctx: Ctx, id: unknown): string {
  if (typeof id !== 'string') throw new HttpError(400, 'Anexo desconhecido.');
  return owned(ctx.svc.store.files, ctx.user.id, id, 'Anexo desconhecido.', 400).fileName;
}

// Checks the message parts and returns the names of the attached files.
function checkContent(ctx: Ctx, content: unknown): { parts: JsonObject[]; names: string[] } {
  if (!Array.isArray(content) || content.length === 0) throw new HttpError(400, 'Falta o conteúdo da mensagem.');
  const names: string[] = [];
  for (const part of content as JsonObject[]) {
    if (part === null || typeof part !== 'object') throw new HttpError(400, 'Parte de conteúdo inválida.');
    if (part.type === 'text') {
      requiredString(part, 'text');
    } else if (part.type === 'image') {
      const source = part.source as JsonObject | null;
      if (!source || source.kind !== 'file') throw new HttpError(400, 'Imagem sem ficheiro.');
      names.push(ownFileName(ctx, source.fileId));
    } else if (part.type === 'file') {
      names.push(ownFileName(ctx, part.fileId));
    } else {
      throw new HttpError(400, 'Parte de conteúdo inválida.');
    }
  }
  return { parts: content as JsonObject[], names };
}

function textOf(parts: JsonObject[]): string {
  return parts
    .filter((p) => p.type === 'text')
    .map((p) => p.text as string)
    .join('');
}

function modelOf(body: JsonObject): string {
  const reasoning = optionalString(body, 'reasoning');
  if (reasoning !== undefined && !REASONING_LEVELS.includes(reasoning)) throw new HttpError(400, 'Nível de raciocínio desconhecido.');
  if (optionalBoolean(body, 'imageGeneration')) return IMAGE_MODEL;
  const model = optionalString(body, 'model');
  if (model === undefined) return DEFAULT_MODEL;
  if (!isModel(model)) throw new HttpError(400, 'Modelo desconhecido.');
  return model;
}

interface Placed {
  conversation: Conversation;
  isNew: boolean;
  // The user message that the reply answers.
  question: Message;
}

// Where the reply goes: after a new user message (send, edit) or as another
// version of an existing reply (regenerate).
function place(ctx: Ctx, body: JsonObject, parts: JsonObject[]): Placed {
  const { store } = ctx.svc;
  const conversationId = optionalString(body, 'conversationId');
  const regenerateOf = optionalString(body, 'regenerateOf');
  const editing = 'parentId' in body;
  if ((regenerateOf !== undefined || editing) && conversationId === undefined) {
    throw new HttpError(400, 'Falta o campo conversationId.');
  }
  const isNew = conversationId === undefined;
  const conversation = isNew
    ? createConversation(store, ctx.user.id, optionalBoolean(body, 'temporary') === true)
    : ownConversation(store, ctx.user.id, conversationId);
  if (regenerateOf !== undefined) {
    const reply = ownMessage(store, conversation, regenerateOf);
    if (reply.role !== 'assistant' || reply.parentId === null) throw new HttpError(400, 'Só se regenera uma resposta.');
    return { conversation, isNew, question: ownMessage(store, conversation, reply.parentId) };
  }
  let parentId: string | null;
  if (editing) {
    const given = body.parentId;
    if (given !== null && typeof given !== 'string') throw new HttpError(400, 'O campo parentId tem de ser texto ou null.');
    parentId = given === null ? null : ownMessage(store, conversation, given).id;
  } else {
    parentId = thread(store, conversation).at(-1)?.id ?? null;
  }
  const question = addMessage(store, conversation, parentId, {
    role: 'user',
    content: parts,
    text: textOf(parts),
    model: null,
    status: 'complete',
  });
  return { conversation, isNew, question };
}

async function chat(ctx: Ctx): Promise<void> {
  const { svc } = ctx;
  const body = jsonBody(ctx);
  const { parts } = checkContent(ctx, body.content);
  const model = modelOf(body);
  if (body.attachmentIds !== undefined) {
    if (!Array.isArray(body.attachmentIds)) throw new HttpError(400, 'O campo attachmentIds tem de ser uma lista.');
    body.attachmentIds.forEach((id) => ownFileName(ctx, id));
  }
  const { conversation, isNew, question } = place(ctx, body, parts);
  const promptParts = question.content;
  const prompt: Prompt = {
    text: textOf(promptParts),
    attachmentNames: checkContent(ctx, promptParts).names,
    webSearch: body.webSearch === true,
    version: question.childIds.length,
  };
  const message = addMessage(svc.store, conversation, question.id, {
    role: 'assistant',
    content: [],
    text: '',
    model,
    status: 'streaming',
    inputTokens: Math.ceil(prompt.text.length / 4),
  });
  const flood = takeDeltaFlood(svc.controls);
  const gen: Generation = {
    conversation,
    message,
    queue: flood ? [] : planEvents(prompt, isNew ? titleFor(prompt.text) : null, svc.controls.scripted),
    citations: null,
    final: null,
    readers: new Set(),
    cancelTimer: null,
    startedAt: svc.store.clock.now(),
  };
  svc.controls.scripted = null;
  svc.generations.set(message.id, gen);
  const pause = svc.controls.headersDelayMs;
  if (pause > 0) await new Promise((resolve) => setTimeout(resolve, pause));
  if (flood) return floodReply(svc, ctx.res, gen, flood);
  // A client that went away meanwhile loses the stream, not the reply.
  if (!ctx.res.destroyed) {
    openStream(ctx.res, gen);
    streamTo(svc, ctx.res, gen, 0);
  }
  if (!gen.final) schedule(svc, gen);
}

// A reply of a delta flood goes out whole at once, to this reader only.
async function floodReply(svc: Service, res: ServerResponse, gen: Generation, flood: DeltaFlood): Promise<void> {
  if (res.destroyed) return stopGeneration(svc, gen);
  openStream(res, gen);
  const whole = await writeDeltaFlood(res, flood);
  gen.message.text = floodText(flood);
  finish(svc, gen, whole ? 'complete' : 'stopped');
  if (!res.destroyed && gen.final) {
    writeEvent(res, gen.final);
    res.end();
  }
}

function ownGeneration(ctx: Ctx, messageId: string): Generation {
  const gen = ctx.svc.generations.get(messageId);
  if (!gen || gen.conversation.userId !== ctx.user.id) throw new HttpError(404, 'Resposta não encontrada.');
  return gen;
}

function resume(ctx: Ctx): void {
  const gen = ownGeneration(ctx, ctx.params[0]);
  const cursorText = ctx.url.searchParams.get('cursor') ?? '0';
  const cursor = Number(cursorText);
  if (!/^\d+$/.test(cursorText) || cursor > gen.message.text.length) throw new HttpError(400, 'Cursor inválido.');
  openStream(ctx.res, gen);
  streamTo(ctx.svc, ctx.res, gen, cursor);
}

function stop(ctx: Ctx): void {
  stopGeneration(ctx.svc, ownGeneration(ctx, requiredString(jsonBody(ctx), 'messageId')));
  sendJson(ctx.res, 200, { ok: true });
}

export const chatRoutes: Route[] = [
  { method: 'POST', path: /^\/api\/chat$/, auth: true, run: chat },
  { method: 'POST', path: /^\/api\/chat\/stop$/, auth: true, run: stop },
  { method: 'GET', path: /^\/api\/chat\/([^/]+)\/stream$/, auth: true, run: resume },
];
