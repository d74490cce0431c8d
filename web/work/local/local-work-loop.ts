// One browser task on this computer: the task browser opens on the start address, the model reads
// and proposes, the user approves each action, and the window closes when the run ends.
import { agentLoop } from '../../agent/loop';
import type { AgentEvent, AgentMessage, TurnModel } from '../../agent/types';
import { browserTools, type ApprovalStep, type BrowserTask } from './browser-tools';
import { PageReads } from './page-reads';
import { openingMessage, systemPrompt } from './prompt';
import type { WorkBridge } from './work-bridge';

export const noApprovalText = 'O VeboWork precisa de uma aprovação humana configurada.';

export interface LocalWorkOptions {
  goal: string;
  url: string;
  sites: string[];
  model: TurnModel;
  bridge: WorkBridge;
  confirm?: ApprovalStep;
  signal: AbortSignal;
  onSession?: (id: string) => void;
  onEvent?: (event: AgentEvent) => void;
}

// Resolves when the task has ended; rejects with the reason the task failed.
export async function localWorkLoop(options: LocalWorkOptions): Promise<void> {
  const { bridge, signal, confirm } = options;
  if (!confirm) throw new Error(noApprovalText);

  let sessionId: string | null = null;
  const stopSession = () => {
    if (sessionId !== null) void bridge.stop(sessionId).catch(() => {});
  };
  // The window closes the moment the task is cancelled, without waiting for the loop to notice.
  signal.addEventListener('abort', stopSession);
  try {
    const id = await bridge.start(options.url, options.sites);
    if (signal.aborted) {
      await bridge.stop(id).catch(() => {});
      return;
    }
    sessionId = id;
    options.onSession?.(id);

    const demanded: { stop: string | null } = { stop: null };
    const reads = new PageReads();
    const task: BrowserTask = {
      bridge,
      sessionId: () => id,
      reads,
      confirm,
      signal,
      stop: (message) => (demanded.stop = message),
    };
    const messages: AgentMessage[] = [openingMessage(options.goal, options.url, options.sites)];
    let lastFailure: string | null = null;
    const events = agentLoop({
      model: options.model,
      tools: browserTools(task),
      system: systemPrompt,
      messages,
      ctx: { cwd: '', confirm: async () => false, signal },
      maxSteps: 40,
      parallelReadOnly: false,
      beforeTurn: async (conversation) => reads.trim(conversation),
    });
    for await (const event of events) {
      options.onEvent?.(event);
      if (demanded.stop !== null) throw new Error(demanded.stop);
      if (event.type === 'tool-end') lastFailure = event.result.isError ? event.result.output : null;
    }
    if (lastFailure !== null && !signal.aborted) throw new Error(lastFailure);
  } finally {
    signal.removeEventListener('abort', stopSession);
    if (sessionId !== null) await bridge.stop(sessionId).catch(() => {});
  }
}
