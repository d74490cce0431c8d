// The shapes shared by every agent of the application: the conversation, the model's turn
// events, the tools and what a run of the agent loop reports.

export interface ToolCall {
  id: string;
  name: string;
  args: Record<string, unknown>;
}

export interface AgentMessage {
  role: 'user' | 'assistant' | 'tool';
  content: string;
  toolCalls?: ToolCall[];
  toolCallId?: string;
  isError?: true;
  images?: unknown[];
}

export type TurnEvent =
  | { type: 'text'; text: string }
  | { type: 'usage'; inputTokens: number; outputTokens: number }
  | { type: 'tool-call'; call: ToolCall };

export interface TurnStatus {
  texto: string;
  fase?: unknown;
}

export interface TurnRequest {
  system: string;
  messages: readonly AgentMessage[];
  tools: readonly Pick<AgentTool, 'name' | 'description' | 'parameters'>[];
  signal?: AbortSignal;
  onStatus?: (status: TurnStatus) => void;
}

// What runs a model turn: the model client, or a fake in tests.
export interface TurnModel {
  turn(request: TurnRequest): AsyncIterable<TurnEvent>;
}

// A change that a tool asks the user to allow.
export interface ApprovalRequest {
  kind: string;
  summary: string;
  detail?: string;
  patch?: { caminho: string; antes: string; depois: string };
}

export interface ToolContext {
  cwd: string;
  confirm(request: ApprovalRequest): Promise<boolean>;
  signal: AbortSignal;
  report?: (label: string) => void;
}

export interface ToolResult {
  output: string;
  isError?: true;
  images?: unknown[];
}

export interface AgentTool {
  name: string;
  description: string;
  parameters: Record<string, unknown>;
  readOnly?: boolean;
  run(args: Record<string, unknown>, ctx: ToolContext): Promise<ToolResult>;
}

export type AgentEvent =
  | { type: 'assistant-text'; text: string }
  | { type: 'usage'; inputTokens: number; outputTokens: number }
  | { type: 'tool-start'; call: ToolCall; readOnly: boolean }
  | { type: 'tool-end'; callId: string; result: ToolResult }
  | { type: 'turn-end' }
  | { type: 'aborted' }
  | { type: 'error'; message: string };

// A result that failed: the model reads the text.
export function toolError(output: string): ToolResult {
  return { output, isError: true };
}

// The JSON schema of a tool's arguments, built from a few plain pieces.
export function objectSchema(properties: Record<string, Record<string, unknown>>, required: string[]): Record<string, unknown> {
  return { type: 'object', properties, required };
}

export const textParam = (description: string) => ({ type: 'string', description });
export const numberParam = (description: string) => ({ type: 'number', description });
