// The task browser's native commands: no command name is written anywhere else.
import { invoke, NativeCommandError } from '../../app/bridge';
import type { Observation } from './observation';

export const browserSilentText = 'O browser não respondeu.';

export interface PreparedAction {
  action: 'click' | 'fill';
  target: number;
  value: string;
}

// What the agent needs of the task browser; tests pass a fake.
export interface WorkBridge {
  start(url: string, sites: string[]): Promise<string>;
  // Answers the page script's reading as it came, for the agent to validate.
  observe(id: string): Promise<unknown>;
  scroll(id: string, direction: 'up' | 'down'): Promise<unknown>;
  back(id: string): Promise<unknown>;
  prepare(id: string, action: PreparedAction): Promise<string>;
  execute(id: string, ticket: string, approve: boolean): Promise<unknown>;
  stop(id: string | null): Promise<void>;
}

// A command's own failure keeps its text; a bridge that failed says only that the browser is silent.
async function call<T>(cmd: string, args: Record<string, unknown>): Promise<T> {
  try {
    return await invoke<T>(cmd, args);
  } catch (error) {
    throw error instanceof NativeCommandError ? new Error(error.message) : new Error(browserSilentText);
  }
}

export const workBridge: WorkBridge = {
  start: (url, sites) => call<string>('work_start', { url, sites }),
  observe: (id) => call<Observation>('work_observe', { id }),
  scroll: (id, direction) => call<Observation>('work_navigate', { id, kind: direction === 'up' ? 'scroll-up' : 'scroll-down' }),
  back: (id) => call<Observation>('work_navigate', { id, kind: 'back' }),
  prepare: async (id, { action, target, value }) => String((await call<{ ticket: unknown }>('work_prepare', { id, action, target, value })).ticket),
  execute: (id, ticket, approve) => call('work_decide', { id, ticket: Number(ticket), approve }),
  stop: async (id) => {
    await call('work_stop', { id });
  },
};
