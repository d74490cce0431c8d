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

// The elements of a role whose name (aria-label, else text) matches: buttons, or elements with an
// explicit role. A plain walk; the testing library's role queries compute the style of every
// element, which makes these tests take seconds.
export function allNamed(name: string | RegExp, role = 'button'): HTMLElement[] {
  const selector = role === 'button' ? 'button:not([role]), [role="button"]' : `[role="${role}"]`;
  const nameOf = (element: HTMLElement) => (element.getAttribute('aria-label') ?? element.textContent ?? '').trim();
  return [...document.querySelectorAll<HTMLElement>(selector)].filter((element) =>
    typeof name === 'string' ? nameOf(element) === name : name.test(nameOf(element)),
  );
}

export function named(name: string | RegExp, role = 'button'): HTMLElement {
  const found = allNamed(name, role);
  if (found.length !== 1) throw new Error(`${found.length} elements of role ${role} named ${String(name)}`);
  return found[0];
}

// The control of the label whose text matches, found the same plain way.
export function labelled(name: string | RegExp): HTMLInputElement {
  const found = [...document.querySelectorAll('label')].filter((label) => {
    const text = (label.textContent ?? '').trim();
    return typeof name === 'string' ? text === name : name.test(text);
  });
  const control = found.length === 1 ? found[0].control : null;
  if (!control) throw new Error(`${found.length} labels named ${String(name)}`);
  return control as HTMLInputElement;
}
