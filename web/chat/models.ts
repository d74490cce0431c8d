import type { ModelRecord } from '../app/api-types';
import { imageModelId } from '../app/model-ids';
import { reasoningLevels, type ReasoningLevel } from './pickers/reasoning-levels';

const allLevels: readonly ReasoningLevel[] = reasoningLevels;
const hybrid: readonly ReasoningLevel[] = ['off', 'low', 'medium', 'max'];
const deepseek: readonly ReasoningLevel[] = ['off', 'low', 'high', 'max'];
const gptOss: readonly ReasoningLevel[] = ['off', 'low', 'medium', 'high'];
const offOnly: readonly ReasoningLevel[] = ['off'];

// The levels each model id allows when the service does not say; the first row that matches wins.
const levelRows: [test: (id: string) => boolean, levels: readonly ReasoningLevel[]][] = [
  [(id) => id === imageModelId, offOnly],
  // The self-hosted model and its two AWQ quantisations, whatever the publisher's folder.
  [
    (id) => id === 'runpod/vebozelto' || /^runpod\/[^/]+\/(Qwen3\.8-27B-AWQ-INT4|Qwen3\.5-35B-A3B-AWQ-4bit)$/.test(id),
    allLevels,
  ],
  [(id) => id === 'openrouter/qwen/qwen3.5-35b-a3b', offOnly],
  [(id) => id === 'openrouter/qwen/qwen3.8-27b', hybrid],
  [(id) => /^runpod\/qwen\/qwen3\.8-27b(-fp8)?$/i.test(id), hybrid],
  [
    (id) =>
      [
        'deepseek/deepseek-v4-flash',
        'deepseek/deepseek-v4-pro',
        'openrouter/deepseek/deepseek-v4-flash',
        'openrouter/deepseek/deepseek-v4-pro',
        'deepinfra/deepseek-ai/DeepSeek-V4-Flash',
        'deepinfra/deepseek-ai/DeepSeek-V4-Pro',
      ].includes(id),
    deepseek,
  ],
  [(id) => id === 'groq/openai/gpt-oss-20b' || id === 'openrouter/openai/gpt-oss-20b', gptOss],
  [(id) => id === 'groq/qwen/qwen3.8-27b', gptOss],
  [(id) => id === 'groq/qwen/qwen3.6-27b', ['off', 'high']],
  [(id) => id.startsWith('mock/'), allLevels],
];

export function reasoningLevelsFor(modelId: string): ReasoningLevel[] {
  const row = levelRows.find(([test]) => test(modelId));
  return row ? [...row[1]] : [];
}

// The service's own list wins over the table.
export function levelsOfModel(model: Pick<ModelRecord, 'spec' | 'reasoningModes'>): string[] {
  return Array.isArray(model.reasoningModes) ? [...model.reasoningModes] : reasoningLevelsFor(model.spec);
}

// The levels of the first model that every other model also offers, in the first one's order.
export function commonReasoningLevels(models: readonly Pick<ModelRecord, 'spec' | 'reasoningModes'>[]): string[] {
  if (models.length === 0) return [];
  const [first, ...rest] = models;
  const others = rest.map(levelsOfModel);
  return levelsOfModel(first).filter((level) => others.every((levels) => levels.includes(level)));
}

export function isReasoningLevel(value: unknown): value is ReasoningLevel {
  return typeof value === 'string' && (allLevels as readonly string[]).includes(value);
}
