import { fifoCache } from '../app/ui/fifo-cache';

// What each message's reasoning block remembers while the message list re-renders.
export interface ReasoningBlockRecord {
  inicio: number | null;
  segundos: number | null;
  aberto: boolean | null;
}

export const reasoningBlockMemory = fifoCache<string, ReasoningBlockRecord>(100);

export function reasoningBlockState(key: string | undefined, streaming: boolean): ReasoningBlockRecord {
  const stored = key === undefined ? undefined : reasoningBlockMemory.get(key);
  if (stored) return stored;
  const record: ReasoningBlockRecord = { inicio: streaming ? Date.now() : null, segundos: null, aberto: null };
  if (key !== undefined && streaming) reasoningBlockMemory.set(key, record);
  return record;
}

// A reply resumed after reopening its conversation measures no reasoning time from the resume.
export function markReasoningResumed(key: string): void {
  if (!reasoningBlockMemory.has(key)) reasoningBlockMemory.set(key, { inicio: null, segundos: null, aberto: null });
}
