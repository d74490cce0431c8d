import { useCallback, useEffect, useRef, useState } from 'react';
import { keepJson, readKeptObject } from '../app/storage/kept-values';
import type { ReasoningLevel } from './pickers/reasoning-levels';
import { isReasoningLevel } from './models';

// The user's model and reasoning choice on this computer, for one account at a time: the
// default model of new conversations, the last choice anywhere, and each conversation's own.

export interface ModelChoice {
  model: string;
  reasoning: ReasoningLevel;
}

interface ChoiceRecord {
  u: string;
  padrao?: string;
  ultimo?: ModelChoice;
  conversas?: Record<string, ModelChoice>;
}

export const modelChoiceKey = 'vb-modelo';
const conversationsKept = 100;

function userKey(email: string): string {
  return email.toLowerCase();
}

// A record of another account, or one that cannot be read, counts as empty for this one.
function readRecord(email: string): ChoiceRecord {
  const u = userKey(email);
  const stored = readKeptObject(modelChoiceKey);
  return stored?.u === u ? (stored as unknown as ChoiceRecord) : { u };
}

function writeRecord(record: ChoiceRecord): void {
  // Refused storage is told once; the choice still holds for this screen.
  keepJson(modelChoiceKey, record);
}

// A stored choice counts only for a model still offered; an unknown level reads as "off".
function validChoice(stored: unknown, allowed: readonly string[]): ModelChoice | null {
  if (!stored || typeof stored !== 'object') return null;
  const { model, reasoning } = stored as { model?: unknown; reasoning?: unknown };
  if (typeof model !== 'string' || !allowed.includes(model)) return null;
  return { model, reasoning: isReasoningLevel(reasoning) ? reasoning : 'off' };
}

export function readDefaultModel(email: string): string | undefined {
  const padrao = readRecord(email).padrao;
  return typeof padrao === 'string' ? padrao : undefined;
}

export function writeDefaultModel(email: string, modelId: string | undefined): void {
  const record = readRecord(email);
  if (modelId === undefined) delete record.padrao;
  else record.padrao = modelId;
  writeRecord(record);
}

export function useModelChoice(
  email: string,
  conversationId: string | null | undefined,
  allowedIds: readonly string[],
  initial: ModelChoice,
): [ModelChoice, (change: Partial<ModelChoice>) => void] {
  const [choice, setShown] = useState<ModelChoice>(initial);
  const shown = useRef(choice);
  const firstRun = useRef(true);
  const allowedKey = allowedIds.join('|');
  const allowedRef = useRef(allowedIds);
  allowedRef.current = allowedIds;

  useEffect(() => {
    const allowed = allowedRef.current;
    const record = readRecord(email);
    let next: ModelChoice | null = null;
    if (conversationId) {
      next = validChoice(record.conversas?.[conversationId], allowed);
    } else if (typeof record.padrao === 'string') {
      next = validChoice({ model: record.padrao, reasoning: record.ultimo?.reasoning ?? 'off' }, allowed);
    }
    if (!next && firstRun.current) next = validChoice(record.ultimo, allowed);
    firstRun.current = false;
    if (next) {
      shown.current = next;
      setShown(next);
    }
  }, [email, conversationId, allowedKey]);

  const change = useCallback(
    (partial: Partial<ModelChoice>) => {
      const merged = { ...shown.current, ...partial };
      shown.current = merged;
      setShown(merged);
      const record = readRecord(email);
      record.ultimo = merged;
      if (conversationId) {
        const entries = Object.entries(record.conversas ?? {}).filter(([id]) => id !== conversationId);
        entries.push([conversationId, merged]);
        record.conversas = Object.fromEntries(entries.slice(-conversationsKept));
      }
      writeRecord(record);
    },
    [email, conversationId],
  );

  return [choice, change];
}
