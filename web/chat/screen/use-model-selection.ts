import { useMemo } from 'react';
import type { ModelRecord } from '../../app/api-types';
import { autoModelId, imageModelId } from '../../app/model-ids';
import { useModelChoice } from '../models-choice';
import { chatModels, effectiveReasoning, offeredLevels } from './chat-options';

// The model and reasoning level chosen for the open conversation, and what the models allow.
export function useModelSelection(models: readonly ModelRecord[], email: string, conversationId: string | null) {
  const allowedModels = useMemo(() => [autoModelId, ...chatModels(models).map((model) => model.spec)], [models]);
  const [choice, setChoice] = useModelChoice(email, conversationId, allowedModels, { model: autoModelId, reasoning: 'off' });
  const levels = useMemo(() => offeredLevels(models, choice.model), [models, choice.model]);
  const reasoning = effectiveReasoning(models, choice.model, choice.reasoning);
  const imageModelAvailable = models.some((model) => model.spec === imageModelId);
  return { choice, setChoice, levels, reasoning, imageModelAvailable };
}

export type ModelSelection = ReturnType<typeof useModelSelection>;
