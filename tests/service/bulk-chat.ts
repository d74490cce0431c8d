// Chat content in bulk, made in a few lines for tests of what a client does with quantity.
// POST /__test/delta-flood {events, piece?}: the next chat reply is `events` delta events of
//   `piece` each ("a" unless given), written as fast as the client takes them, then "done".
// POST /__test/long-conversation {email, exchanges, title?} → {id}: a conversation of that many
//   questions and answers, each answer a few paragraphs with a list and some code.
import type { ServerResponse } from 'node:http';
import { jsonBody, type Controls, type Ctx, type Route } from './context.ts';
import { HttpError, sendJson, type JsonObject } from './http.ts';
import { addMessage, createConversation } from './store.ts';
import { DEFAULT_MODEL } from './models.ts';
import { controlUser } from './work.ts';

export interface DeltaFlood {
  events: number;
  piece: string;
}

// By the controls object, which a reset replaces; taken by the next chat request.
const floods = new WeakMap<Controls, DeltaFlood>();

export function takeDeltaFlood(controls: Controls): DeltaFlood | undefined {
  const flood = floods.get(controls);
  floods.delete(controls);
  return flood;
}

export const floodText = ({ events, piece }: DeltaFlood) => piece.repeat(events);

// Events per write: the client gets them in large chunks, as from a service that sends fast.
const eventsPerWrite = 8192;

// Writes the flood's delta events; false when the client went away.
export async function writeDeltaFlood(res: ServerResponse, { events, piece }: DeltaFlood): Promise<boolean> {
  const line = `data: ${JSON.stringify({ type: 'delta', text: piece })}\n\n`;
  const full = line.repeat(eventsPerWrite);
  for (let left = events; left > 0; left -= eventsPerWrite) {
    if (res.destroyed) return false;
    const chunk = left >= eventsPerWrite ? full : line.repeat(left);
    if (!res.write(chunk)) await drained(res);
  }
  return !res.destroyed;
}

// Until the client took what was written, or went away; no listener is left behind.
const drained = (res: ServerResponse) =>
  new Promise<void>((done) => {
    const go = () => {
      res.off('drain', go).off('close', go);
      done();
    };
    res.on('drain', go).on('close', go);
  });

function wholeNumber(body: JsonObject, key: string, max: number): number {
  const value = body[key];
  if (typeof value !== 'number' || !Number.isInteger(value) || value < 1 || value > max) {
    throw new HttpError(400, `O campo ${key} tem de ser um inteiro de 1 a ${max}.`);
  }
  return value;
}

function setDeltaFlood(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const piece = body.piece ?? 'a';
  if (typeof piece !== 'string' || piece === '') throw new HttpError(400, 'O campo piece tem de ser texto não vazio.');
  floods.set(ctx.svc.controls, { events: wholeNumber(body, 'events', 100_000_000), piece });
  sendJson(ctx.res, 200, { ok: true });
}

const answerText = (i: number) => `Resposta ${i}: eis o que encontrei sobre o assunto ${i}.

Um parágrafo com **negrito**, *itálico* e \`código\` para dar trabalho ao desenho, com frases
suficientes para ocupar duas ou três linhas na largura normal da janela da aplicação.

- primeiro ponto da resposta ${i}
- segundo ponto, um pouco mais comprido do que o primeiro
- terceiro ponto

\`\`\`ts
const valor${i} = ${i} * 2;
\`\`\``;

function seedLongConversation(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const userId = controlUser(ctx, body);
  const exchanges = wholeNumber(body, 'exchanges', 10_000);
  const { store } = ctx.svc;
  const conversation = createConversation(store, userId, false);
  conversation.title = typeof body.title === 'string' ? body.title : `Conversa de ${exchanges} trocas`;
  let parentId: string | null = null;
  for (let i = 1; i <= exchanges; i++) {
    const question = `Pergunta ${i}: o que sabes sobre o assunto ${i}?`;
    parentId = addMessage(store, conversation, parentId, {
      role: 'user',
      content: [{ type: 'text', text: question }],
      text: question,
      model: null,
      status: 'complete',
    }).id;
    const answer = answerText(i);
    parentId = addMessage(store, conversation, parentId, {
      role: 'assistant',
      content: [{ type: 'text', text: answer }],
      text: answer,
      model: DEFAULT_MODEL,
      status: 'complete',
    }).id;
  }
  sendJson(ctx.res, 200, { id: conversation.id });
}

export const bulkChatRoutes: Route[] = [
  { method: 'POST', path: /^\/__test\/delta-flood$/, auth: false, run: setDeltaFlood },
  { method: 'POST', path: /^\/__test\/long-conversation$/, auth: false, run: seedLongConversation },
];
