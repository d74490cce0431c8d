import { codeNative } from '../native';

// The folder's git branch, or null on a detached head, outside a repository or on any failure.
export async function readBranch(folder: string): Promise<string | null> {
  try {
    const output = await codeNative.runCommand({
      root: folder,
      command: 'git rev-parse --abbrev-ref HEAD',
      runId: `ramo-${crypto.randomUUID()}`,
      timeoutMs: 10_000,
    });
    const branch = output.code === 0 ? output.stdout.trim() : '';
    return branch === '' || branch === 'HEAD' ? null : branch;
  } catch {
    return null;
  }
}
