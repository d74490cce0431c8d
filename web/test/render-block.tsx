// Renders a block body as a reply would, inside the contexts the message list provides.
import { render } from '@testing-library/react';
import type { ReactNode } from 'react';
import { StreamingContext } from '../render/streaming-context';
import { GenerativeBlock } from '../render/blocks/GenerativeBlock';
import { BlockInteraction, RecommendationFetcher, type BlockInteractionValue, type RecommendationFetch } from '../render/blocks/interaction';

export interface BlockSetting {
  interaction?: BlockInteractionValue;
  fetch?: RecommendationFetch | null;
  streaming?: boolean;
  fechado?: boolean;
}

export function inContexts(node: ReactNode, setting: BlockSetting = {}) {
  return (
    <StreamingContext.Provider value={setting.streaming ?? false}>
      <RecommendationFetcher.Provider value={setting.fetch ?? null}>
        <BlockInteraction.Provider value={setting.interaction ?? { interativo: false }}>{node}</BlockInteraction.Provider>
      </RecommendationFetcher.Provider>
    </StreamingContext.Provider>
  );
}

export const blockElement = (body: unknown, setting: BlockSetting = {}) =>
  inContexts(<GenerativeBlock fonte={typeof body === 'string' ? body : JSON.stringify(body)} fechado={setting.fechado ?? true} />, setting);

export function renderBlock(body: unknown, setting: BlockSetting = {}) {
  return render(blockElement(body, setting));
}
