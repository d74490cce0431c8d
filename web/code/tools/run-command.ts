import { codeNative, type CommandOutput } from '../native';

export const defaultCommandTimeoutMs = 120_000;

// Runs a shell command in the project folder; an abort of the signal cancels it by its run id.
// git runs the repository's hooks only with `gitHooks`, for a command the user approved.
export async function runCommand(root: string, command: string, signal: AbortSignal, timeoutMs = defaultCommandTimeoutMs, gitHooks = false): Promise<CommandOutput> {
  const runId = crypto.randomUUID();
  if (signal.aborted) return { code: -1, stdout: '', stderr: '', timedOut: false, cancelled: true };
  const cancel = () => void codeNative.cancelCommand(runId).catch(() => {});
  signal.addEventListener('abort', cancel, { once: true });
  try {
    const args = { root, command, runId, timeoutMs: Math.min(600_000, Math.max(1000, timeoutMs)) };
    return await codeNative.runCommand(gitHooks ? { ...args, gitHooks } : args);
  } finally {
    signal.removeEventListener('abort', cancel);
  }
}
