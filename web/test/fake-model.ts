// A scripted model for agent tests: each turn answers the next script entry, and every request is
// recorded with a copy of its messages as they were when the turn started.
//
//   const model = scriptedModel([{ text: 'a ler', calls: [call('read_file', { path: 'x' })] }, { text: 'feito' }]);
//   model.requests[1].messages  → the conversation the second turn saw
import type { AgentMessage, ToolCall, TurnEvent, TurnModel, TurnRequest } from '../agent/types';

export interface TurnScript {
  text?: string;
  calls?: ToolCall[];
  usage?: [number, number];
  // Thrown after the text has been handed out.
  fail?: Error;
}

export interface RecordedTurn {
  system: string;
  messages: AgentMessage[];
  tools: string[];
}

export interface ScriptedModel extends TurnModel {
  requests: RecordedTurn[];
}

let callCounter = 0;
export function call(name: string, args: Record<string, unknown> = {}, id = `c${++callCounter}`): ToolCall {
  return { id, name, args };
}

export function scriptedModel(script: (TurnScript | ((request: TurnRequest) => TurnScript))[]): ScriptedModel {
  const requests: RecordedTurn[] = [];
  let next = 0;
  return {
    requests,
    async *turn(request: TurnRequest): AsyncGenerator<TurnEvent> {
      requests.push({ system: request.system, messages: request.messages.map((m) => ({ ...m })), tools: request.tools.map((t) => t.name) });
      const entry = script[next++];
      if (!entry) throw new Error('the script has no more turns');
      const turn = typeof entry === 'function' ? entry(request) : entry;
      await Promise.resolve();
      if (turn.usage) yield { type: 'usage', inputTokens: turn.usage[0], outputTokens: turn.usage[1] };
      if (turn.text) yield { type: 'text', text: turn.text };
      if (turn.fail) throw turn.fail;
      for (const c of turn.calls ?? []) yield { type: 'tool-call', call: c };
    },
  };
}
