// What each message's reasoning block remembers while the message list re-renders.
export interface ReasoningBlockRecord {
  inicio: number | null;
  segundos: number | null;
  aberto: boolean | null;
}

const capacity = 100;

// Insertion order is kept; a new entry beyond the capacity drops the one stored first.
export const reasoningBlockMemory = new Map<string, ReasoningBlockRecord>();

function remember(key: string, record: ReasoningBlockRecord): void {
  reasoningBlockMemory.set(key, record);
  if (reasoningBlockMemory.size > capacity) {
    const first = reasoningBlockMemory.keys().next().value;
    if (first !== undefined) reasoningBlockMemory.delete(first);
  }
}

export function reasoningBlockState(key: string | undefined, streaming: boolean): ReasoningBlockRecord {
  const stored = key === undefined ? undefined : reasoningBlockMemory.get(key);
  if (stored) return stored;
  const record: ReasoningBlockRecord = { inicio: streaming ? Date.now() : null, segundos: null, aberto: null };
  if (key !== undefined && streaming) remember(key, record);
  return record;
}

// A reply resumed after reopening its conversation measures no reasoning time from the resume.
export function markReasoningResumed(key: string): void {
  if (!reasoningBlockMemory.has(key)) remember(key, { inicio: null, segundos: null, aberto: null });
}
