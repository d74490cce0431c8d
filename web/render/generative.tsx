// Stand-in: the generative-UI blocks ("vebo-ui" fences), with their final exports and props. A closed
// block shows its body as plain code, an open one nothing, and copying leaves the text as it is.
import { createContext, type ReactNode } from 'react';
import type { Recommendation } from '../app/api-types';
import { CodeBlock } from './CodeBlock';

export interface BlockInteractionValue {
  interativo: boolean;
  enviar?: (text: string) => void;
}

// How the blocks of the last reply send a message; every other message gets `interativo` false.
export const BlockInteraction = createContext<BlockInteractionValue>({ interativo: false });

export type RecommendationFetch = (consultas: string[]) => Promise<Recommendation[]>;

// The service client's recommendations, or null when the client has none.
export const RecommendationFetcher = createContext<RecommendationFetch | null>(null);

export function GenerativeBlock({ fonte, fechado }: { fonte: string; fechado: boolean }): ReactNode {
  return fechado ? <CodeBlock lang="vebo-ui" code={fonte} /> : null;
}

// The reply with every generative block replaced by its plain markdown.
export function flattenGenerativeBlocks(text: string): string {
  return text;
}
