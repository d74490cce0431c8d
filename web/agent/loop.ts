import type { AgentEvent, AgentMessage, AgentTool, ToolCall, ToolContext, ToolResult, TurnModel, TurnRequest } from './types';

export interface AgentLoopOptions {
  model: TurnModel;
  tools: readonly AgentTool[];
  system: string;
  // Extended in place; the caller keeps it.
  messages: AgentMessage[];
  ctx: ToolContext;
  maxSteps?: number;
  parallelReadOnly?: boolean;
  beforeTurn?: (messages: AgentMessage[], info: { step: number; signal: AbortSignal }) => Promise<void>;
}

export const cancelledText = 'Cancelado pelo utilizador.';
export const cutArgumentsText =
  'Os argumentos desta chamada chegaram cortados (a resposta passou o limite de saída a meio) e a ferramenta NÃO correu. Volta a chamá-la com os argumentos completos. Num ficheiro grande, escreve-o por partes: cria-o com a primeira parte (write_file) e acrescenta o resto em edições seguintes.';

const stepLimitNote = (n: number) =>
  `[Nota do Vebo Code: chegaste ao limite de ${n} passos desta tarefa e já não podes usar ferramentas. Diz à pessoa, em 2 a 5 linhas, o que ficou feito, o que ficou por fazer ou por verificar, e como continuar (basta ela pedir para continuares).]`;

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// Runs one call; never fails, so every started call gets its end and its message.
export async function runTool(tool: AgentTool, call: ToolCall, ctx: ToolContext): Promise<ToolResult> {
  if (call.args && typeof call.args === 'object' && '_raw' in call.args) return { output: cutArgumentsText, isError: true };
  try {
    return await tool.run(call.args, ctx);
  } catch (error) {
    return { output: `Erro na ferramenta: ${messageOf(error)}`, isError: true };
  }
}

function toolMessage(callId: string, result: ToolResult): AgentMessage {
  const message: AgentMessage = { role: 'tool', toolCallId: callId, content: result.output };
  if (result.isError) message.isError = true;
  if (result.images?.length) message.images = result.images;
  return message;
}

// Passes a turn's text and usage on as events while gathering its text and calls into `turn`.
async function* streamTurn(model: TurnModel, request: TurnRequest, turn: { text: string; calls: ToolCall[] }): AsyncGenerator<AgentEvent> {
  for await (const event of model.turn(request)) {
    if (event.type === 'text') {
      turn.text += event.text;
      yield { type: 'assistant-text', text: event.text };
    } else if (event.type === 'usage') {
      yield { type: 'usage', inputTokens: event.inputTokens, outputTokens: event.outputTokens };
    } else {
      turn.calls.push(event.call);
    }
  }
}

// Ends of the calls of a batch in the order in which they finish.
async function* inFinishingOrder(runs: Promise<ToolResult>[]): AsyncGenerator<[number, ToolResult]> {
  const pending = new Map(runs.map((run, index) => [index, run.then((result) => [index, result] as [number, ToolResult])]));
  while (pending.size > 0) {
    const [index, result] = await Promise.race(pending.values());
    pending.delete(index);
    yield [index, result];
  }
}

// One agent request: model turns and the tools they ask for, until the model answers without
// tools, the step limit is reached, the caller cancels or a turn fails. Ends with exactly one of
// "turn-end", "aborted" or "error".
export async function* agentLoop(options: AgentLoopOptions): AsyncGenerator<AgentEvent> {
  const { model, tools, system, messages, ctx } = options;
  const maxSteps = options.maxSteps ?? 30;
  const signal = ctx.signal;
  const byName = new Map(tools.map((tool) => [tool.name, tool]));

  for (let step = 0; step < maxSteps; step++) {
    if (signal.aborted) return yield { type: 'aborted' };
    if (options.beforeTurn) {
      try {
        await options.beforeTurn(messages, { step, signal });
      } catch {
        // compaction is a help, never a reason to stop
      }
      if (signal.aborted) return yield { type: 'aborted' };
    }

    const turn = { text: '', calls: [] as ToolCall[] };
    try {
      yield* streamTurn(model, { system, messages, tools, signal }, turn);
    } catch (error) {
      if (signal.aborted) return yield { type: 'aborted' };
      return yield { type: 'error', message: messageOf(error) };
    }
    const { text, calls } = turn;

    const assistant: AgentMessage = { role: 'assistant', content: text };
    if (calls.length > 0) assistant.toolCalls = calls;
    messages.push(assistant);
    if (calls.length === 0) return yield { type: 'turn-end' };

    for (let i = 0; i < calls.length; i++) {
      if (signal.aborted) {
        for (const call of calls.slice(i)) messages.push({ role: 'tool', toolCallId: call.id, content: cancelledText, isError: true });
        return yield { type: 'aborted' };
      }
      const call = calls[i];
      const tool = byName.get(call.name);
      if (!tool) {
        messages.push({ role: 'tool', toolCallId: call.id, content: `Ferramenta desconhecida: ${call.name}`, isError: true });
        continue;
      }
      let end = i + 1;
      if (options.parallelReadOnly && tool.readOnly) {
        while (end < calls.length && byName.get(calls[end].name)?.readOnly) end++;
      }
      if (end - i >= 2) {
        const batch = calls.slice(i, end);
        for (const batchCall of batch) yield { type: 'tool-start', call: batchCall, readOnly: true };
        const results: ToolResult[] = [];
        for await (const [index, result] of inFinishingOrder(batch.map((c) => runTool(byName.get(c.name)!, c, ctx)))) {
          results[index] = result;
          yield { type: 'tool-end', callId: batch[index].id, result };
        }
        batch.forEach((batchCall, index) => messages.push(toolMessage(batchCall.id, results[index])));
        i = end - 1;
        continue;
      }
      yield { type: 'tool-start', call, readOnly: tool.readOnly ?? false };
      const result = await runTool(tool, call, ctx);
      yield { type: 'tool-end', callId: call.id, result };
      messages.push(toolMessage(call.id, result));
    }
  }

  // The last allowed turn still asked for tools: one more turn, without them, to tell the person
  // where things stand.
  const last = { text: '', calls: [] as ToolCall[] };
  try {
    const note: AgentMessage = { role: 'user', content: stepLimitNote(maxSteps) };
    yield* streamTurn(model, { system, messages: [...messages, note], tools: [], signal }, last);
  } catch {
    // the limit is reported all the same
  }
  const text = last.text;
  if (text.trim() !== '') messages.push({ role: 'assistant', content: text });
  yield { type: 'error', message: `Limite de ${maxSteps} passos atingido.` };
}
