import type { ToolCall } from './types';

// Gathers the pieces of the model's tool calls as they stream in, keyed by their index.
// Argument pieces are kept in a list and joined once, so a long argument costs linear time.

interface PartialCall {
  id: string;
  name: string;
  args: string[];
}

export interface ToolCallPiece {
  index?: unknown;
  id?: unknown;
  function?: { name?: unknown; arguments?: unknown };
}

export class ToolCallAssembly {
  // A Map keeps the order in which each index first appeared.
  private readonly calls = new Map<unknown, PartialCall>();

  add(piece: ToolCallPiece): void {
    let call = this.calls.get(piece.index);
    if (!call) this.calls.set(piece.index, (call = { id: '', name: '', args: [] }));
    if (typeof piece.id === 'string' && piece.id !== '') call.id = piece.id;
    const name = piece.function?.name;
    if (typeof name === 'string' && name !== '') call.name += name;
    const args = piece.function?.arguments;
    if (typeof args === 'string' && args !== '') call.args.push(args);
  }

  // The finished calls; an entry without a name is dropped.
  finish(): ToolCall[] {
    const out: ToolCall[] = [];
    for (const call of this.calls.values()) {
      if (call.name === '') continue;
      const text = call.args.join('');
      out.push({ id: call.id || fallbackCallId(text), name: call.name, args: parseArgs(text) });
    }
    return out;
  }
}

// "call_" and a 31-multiplier hash of the argument text in base 36, for a call without an id.
export function fallbackCallId(text: string): string {
  let hash = 0;
  for (let i = 0; i < text.length; i++) hash = (Math.imul(hash, 31) + text.charCodeAt(i)) | 0;
  return `call_${Math.abs(hash).toString(36)}`;
}

// Arguments cut off mid-way or not an object arrive as an empty object (arrays pass).
function parseArgs(text: string): Record<string, unknown> {
  if (text === '') return {};
  try {
    const value: unknown = JSON.parse(text);
    return value !== null && typeof value === 'object' ? (value as Record<string, unknown>) : {};
  } catch {
    return {};
  }
}
