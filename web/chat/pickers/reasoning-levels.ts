// The reasoning levels a reply can be asked for, from none to the most.
export type ReasoningLevel = 'off' | 'low' | 'medium' | 'high' | 'max';

export const reasoningLevels: readonly ReasoningLevel[] = ['off', 'low', 'medium', 'high', 'max'];

export const reasoningLabels: Record<ReasoningLevel, string> = {
  off: 'Desligado',
  low: 'Baixo',
  medium: 'Médio',
  high: 'Alto',
  max: 'Máximo',
};

export const reasoningDescriptions: Record<ReasoningLevel, string> = {
  off: 'Resposta direta, sem raciocínio.',
  low: 'Uma análise breve para decisões simples.',
  medium: 'Mais análise para tarefas com vários passos.',
  high: 'Análise aprofundada para problemas exigentes.',
  max: 'O maior esforço disponível neste modelo.',
};

// What the picker is told about reasoning: the levels on offer, the current one, and how to change it.
export interface ReasoningSettings {
  modes: readonly string[];
  value: string;
  onChange(level: string): void;
}

// A level that is not on offer counts as "off".
export function effectiveLevel(modes: readonly string[], level: string): string {
  return modes.includes(level) ? level : 'off';
}

export function levelLabel(level: string): string {
  return (reasoningLabels as Record<string, string>)[level] ?? level;
}

export function levelDescription(level: string): string {
  return (reasoningDescriptions as Record<string, string>)[level] ?? '';
}
