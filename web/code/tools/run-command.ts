import { codeNative, type CommandOutput } from '../native';

export const defaultCommandTimeoutMs = 120_000;

// Runs a shell command in the project folder; an abort of the signal cancels it by its run id.
export async function runCommand(root: string, command: string, signal: AbortSignal, timeoutMs = defaultCommandTimeoutMs): Promise<CommandOutput> {
  const runId = crypto.randomUUID();
  if (signal.aborted) return { code: -1, stdout: '', stderr: '', timedOut: false, cancelled: true };
  const cancel = () => void codeNative.cancelCommand(runId).catch(() => {});
  signal.addEventListener('abort', cancel, { once: true });
  try {
    return await codeNative.runCommand({ root, command, runId, timeoutMs: Math.min(600_000, Math.max(1000, timeoutMs)) });
  } finally {
    signal.removeEventListener('abort', cancel);
  }
}
