// The coding agent's model turns: POST /api/code/turn answers a streamed chat completion. What
// the "model" does is scripted, first by turns queued through /__test/code-turns, else by the last
// user message:
//   "/ferramenta <name> <json arguments>"  one line per call; several lines call several tools at once
//   "/erro <message>"                      an error chunk (code "modelo_falhou") after a few words
//   "/ocupado <n>"                         the first n requests with this message get 429 "plan_concurrency"
//   "/estado <text>"                       a vebo_status notice, then the plain answer
//   the words of a scripted behaviour      that behaviour's turn (code-agent-script.ts)
//   anything else                          "Olá! Sou o Vebo Code de testes." and the request quoted back
// After tool results (the last message is a tool message) the model ends with a text that quotes them.
import type { ServerResponse } from 'node:http';
import { HttpError, sendEmpty, sendJson, type Json, type JsonObject } from './http.ts';
import { jsonBody, type Controls, type Ctx, type Route } from './context.ts';
import { localWorkTurn } from './local-work-turn.ts';
import { scenarioTurn } from './code-agent-script.ts';

interface ScriptedCall {
  name: string;
  args: Json;
}

export interface TurnScript {
  text?: string;
  calls?: ScriptedCall[];
  status?: { text: string; fase?: string }[];
  error?: { message: string; code?: string };
  refuse?: { status?: number; code?: string; retryAfter?: string };
  usage?: [number, number];
}

interface TurnState {
  queued: TurnScript[];
  // Refusals still to come, per request text.
  busy: Map<string, number>;
  calls: number;
}

// Kept per set of controls, so /__test/reset starts it afresh.
const states = new WeakMap<Controls, TurnState>();
function stateOf(controls: Controls): TurnState {
  let state = states.get(controls);
  if (!state) states.set(controls, (state = { queued: [], busy: new Map(), calls: 0 }));
  return state;
}

interface WireMessage {
  role?: unknown;
  content?: unknown;
}

function scriptFor(messages: WireMessage[], state: TurnState): TurnScript {
  const localWork = localWorkTurn(messages); if (localWork) return localWork;
  const last = messages.at(-1);
  if (last?.role === 'tool') {
    const results: string[] = [];
    for (let k = messages.length - 1; k >= 0 && messages[k].role === 'tool'; k--) results.unshift(String(messages[k].content ?? ''));
    return { text: `Concluído. Resultados:\n${results.map((r) => `- ${r.slice(0, 300)}`).join('\n')}` };
  }
  const request = String([...messages].reverse().find((m) => m.role === 'user')?.content ?? '').trim();
  const command = /^\/(\S+)\s*([\s\S]*)$/.exec(request);
  switch (command?.[1]) {
    case 'ferramenta':
      return {
        text: 'Vou usar as ferramentas.',
        calls: request
          .split('\n')
          .map((line) => /^\/ferramenta\s+(\S+)\s*(.*)$/.exec(line.trim()))
          .filter((match) => match !== null)
          .map((match) => ({ name: match[1], args: match[2] === '' ? {} : (JSON.parse(match[2]) as Json) })),
      };
    case 'erro':
      return { text: 'Estou a pensar', error: { message: command[2] || 'O modelo falhou a meio do turno.', code: 'modelo_falhou' } };
    case 'ocupado': {
      const left = state.busy.get(request) ?? (Number(command[2]) || 1);
      state.busy.set(request, left - 1);
      return left > 0 ? { refuse: { code: 'plan_concurrency', retryAfter: '0.1' } } : { text: 'Já estou livre.' };
    }
    case 'estado':
      return { status: [{ text: command[2] || 'A arrancar o modelo…', fase: 'a_arrancar' }], text: 'Pronto.' };
    default:
      return { text: `Olá! Sou o Vebo Code de testes. Pediste: «${request}»` };
  }
}

function chunkOf(delta: JsonObject): string {
  return `data: ${JSON.stringify({ choices: [{ index: 0, delta }] })}\n\n`;
}

// The chunks of one turn: words of text, then each call in two pieces (id and name, then the
// arguments in halves), then the usage and the end.
function chunks(script: TurnScript, state: TurnState): string[] {
  const out: string[] = [];
  for (const status of script.status ?? []) out.push(`data: ${JSON.stringify({ vebo_status: status })}\n\n`);
  for (const word of (script.text ?? '').match(/\S+\s*/g) ?? []) out.push(chunkOf({ content: word }));
  if (script.error) {
    out.push(`data: ${JSON.stringify({ error: script.error })}\n\n`);
    return out;
  }
  (script.calls ?? []).forEach((call, index) => {
    const args = JSON.stringify(call.args ?? {});
    const half = Math.ceil(args.length / 2);
    out.push(chunkOf({ tool_calls: [{ index, id: `call_${++state.calls}`, type: 'function', function: { name: call.name, arguments: '' } }] }));
    out.push(chunkOf({ tool_calls: [{ index, function: { arguments: args.slice(0, half) } }] }));
    out.push(chunkOf({ tool_calls: [{ index, function: { arguments: args.slice(half) } }] }));
  });
  const [input, output] = script.usage ?? [100, 20];
  out.push(`data: ${JSON.stringify({ choices: [], usage: { prompt_tokens: input, completion_tokens: output } })}\n\n`, 'data: [DONE]\n\n');
  return out;
}

function stream(res: ServerResponse, parts: string[], delayMs: number): void {
  res.writeHead(200, { 'content-type': 'text/event-stream', 'cache-control': 'no-cache' });
  let next = 0;
  const write = () => {
    if (res.destroyed) return;
    if (next === parts.length) return void res.end();
    res.write(parts[next++]);
    if (delayMs > 0) setTimeout(write, delayMs);
    else setImmediate(write);
  };
  write();
}

function turn(ctx: Ctx): void {
  const body = jsonBody(ctx);
  if (typeof body.brand !== 'string' || !Array.isArray(body.messages)) throw new HttpError(400, 'Pedido de turno inválido.');
  const state = stateOf(ctx.svc.controls);
  const messages = body.messages as WireMessage[];
  const script = state.queued.shift() ?? scenarioTurn(messages) ?? scriptFor(messages, state);
  if (script.refuse) {
    const refuse = script.refuse;
    const error = { message: 'Já tens um turno a correr.', code: refuse.code ?? 'plan_concurrency' };
    sendJson(ctx.res, refuse.status ?? 429, { error }, { 'retry-after': refuse.retryAfter ?? '0.1' });
    return;
  }
  stream(ctx.res, chunks(script, state), ctx.svc.controls.eventDelayMs);
}

function queueTurns(ctx: Ctx): void {
  const turns = jsonBody(ctx).turns;
  if (!Array.isArray(turns) || turns.some((t) => !t || typeof t !== 'object' || Array.isArray(t))) {
    throw new HttpError(400, 'O campo turns tem de ser uma lista de objetos.');
  }
  stateOf(ctx.svc.controls).queued.push(...(turns as unknown as TurnScript[]));
  sendEmpty(ctx.res);
}

export const codeTurnRoutes: Route[] = [
  { method: 'POST', path: /^\/api\/code\/turn$/, auth: true, run: turn },
  { method: 'POST', path: /^\/__test\/code-turns$/, auth: false, run: queueTurns },
];
