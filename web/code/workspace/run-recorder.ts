// What one agent request leaves behind: its rows in the thread and the phone's view of them. The
// model's text reaches the phone in whole pieces, cut at each tool call and at the turn's end.
import { normaliseTodos } from '../../agent/plan';
import type { AgentEvent, ToolCall } from '../../agent/types';
import type { MirrorEvent, MirrorUpdate } from '../mirror/session-mirror';
import type { SubagentProgress } from '../subagents/run-subagent';
import { stepLabel, titleFromText } from './labels';
import type { ThreadItem } from './thread-items';
import { addUserTask, type WorkspaceThread } from './use-thread';

type Push = (update: MirrorUpdate) => void;

const agentDone = { completed: 'concluído', cancelled: 'parado', failed: 'falhou' } as const;

// The user's task opens the request: in the conversation, in the thread and on the phone, with
// the session's title when it is the first.
export function recordUserTask(thread: WorkspaceThread, text: string, push: Push, onTitle?: (title: string) => void): void {
  const messages = thread.messages.current;
  if (messages.length === 0) onTitle?.(titleFromText(text));
  addUserTask(messages, text);
  thread.add({ kind: 'user', text });
  push({ events: [{ role: 'user', text }], status: 'thinking', ...(messages.length === 1 ? { title: titleFromText(text) } : {}) });
}

// A running tool's new label shows on the last step row.
export function relabelLastStep(thread: WorkspaceThread, label: string): void {
  thread.update((items) => {
    for (let k = items.length - 1; k >= 0; k--) {
      const item = items[k];
      if (item.kind === 'tool') return items.map((old, j) => (j === k ? { ...item, label } : old));
    }
    return items;
  });
}

export interface RunRecorder {
  readonly failed: boolean;
  apply(event: AgentEvent): void;
  progress(progress: SubagentProgress): void;
  // The request itself failed, outside the loop's own events.
  fail(message: string): void;
  flush(): void;
}

export function runRecorder(thread: WorkspaceThread, push: Push): RunRecorder {
  let buffer = '';
  let failed = false;
  // Where each running tool's row stands, so its end marks that row.
  const toolAt = new Map<string, number>();
  const event = (mirrorEvent: MirrorEvent, extra: MirrorUpdate = {}) => push({ events: [mirrorEvent], ...extra });

  const flush = () => {
    if (buffer.trim() !== '') push({ events: [{ role: 'assistant', text: buffer }] });
    buffer = '';
  };
  const fail = (message: string, phoneText: string) => {
    failed = true;
    thread.add({ kind: 'error', text: message });
    event({ role: 'system', text: phoneText }, { status: 'error' });
  };

  const assistantText = (text: string) => {
    buffer += text;
    thread.update((items) => {
      const last = items.at(-1);
      if (last?.kind === 'assistant') return [...items.slice(0, -1), { kind: 'assistant', text: last.text + text }];
      return [...items, { kind: 'assistant', text }];
    });
  };
  const toolStart = (call: ToolCall) => {
    flush();
    if (call.name === 'update_plan') {
      const item = { kind: 'plan' as const, todos: normaliseTodos(call.args?.todos) };
      thread.add(item);
      event({ role: 'tool', text: 'Plano', todos: item.todos });
    } else {
      toolAt.set(call.id, thread.itemsRef.current.length);
      thread.add({ kind: 'tool', label: stepLabel(call.name, call.args ?? {}) });
    }
  };
  const toolEnd = (callId: string, ok: boolean) => {
    const at = toolAt.get(callId);
    const item = at === undefined ? undefined : thread.itemsRef.current[at];
    if (at === undefined || item?.kind !== 'tool') return;
    thread.update((items) => items.map((old, k) => (k === at ? { ...item, ok } : old)));
    event({ role: 'tool', text: item.label, ok });
  };

  return {
    get failed() {
      return failed;
    },
    apply(agentEvent) {
      switch (agentEvent.type) {
        case 'assistant-text':
          return assistantText(agentEvent.text);
        case 'tool-start':
          return toolStart(agentEvent.call);
        case 'tool-end':
          return toolEnd(agentEvent.callId, !agentEvent.result.isError);
        case 'error':
          flush();
          return fail(agentEvent.message, `erro: ${agentEvent.message}`);
        case 'turn-end':
          return flush();
        default:
          return;
      }
    },
    progress(progress) {
      thread.update((items) => {
        const at = items.findIndex((item) => item.kind === 'agent' && item.agent.id === progress.id);
        const item: ThreadItem = { kind: 'agent', agent: progress };
        return at < 0 ? [...items, item] : items.map((old, k) => (k === at ? item : old));
      });
      if (progress.status !== 'running') event({ role: 'tool', text: `Agente · ${progress.title}: ${agentDone[progress.status]}`, ok: progress.status === 'completed' });
    },
    fail: (message) => fail(message, message),
    flush,
  };
}
