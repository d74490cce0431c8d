import { act, createElement } from 'react';
import { createRoot } from 'react-dom/client';
import { afterEach, describe, expect, it } from 'vitest';
import type { ChatMode } from '../work-seam';
import { useChatModes } from './use-chat-modes';

function ModeButton({ route }: { route: ChatMode }) {
  const modes = useChatModes(route);
  return createElement('button', { 'data-modo': modes.modeState, onClick: () => modes.setMode('work') }, 'Work');
}

const actEnvironment = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };

describe('the chat mode', () => {
  afterEach(() => {
    actEnvironment.IS_REACT_ACT_ENVIRONMENT = true;
  });

  // A screen that data mounts (the account arriving, not an event) shows before its effects run;
  // a press in that moment must hold.
  it('keeps a press made as soon as a screen mounted by data shows', async () => {
    actEnvironment.IS_REACT_ACT_ENVIRONMENT = false;
    const host = document.body.appendChild(document.createElement('div'));
    const root = createRoot(host);
    const pressed = new Promise<void>((done) =>
      new MutationObserver((_, observer) => {
        observer.disconnect();
        host.querySelector('button')!.click();
        done();
      }).observe(host, { childList: true }),
    );
    setTimeout(() => root.render(createElement(ModeButton, { route: 'chat' })), 0);
    await pressed;
    await new Promise((settled) => setTimeout(settled, 20));
    expect(host.querySelector('button')!.dataset.modo).toBe('work');
    root.unmount();
    host.remove();
  });

  it('takes each new mode of the route, and keeps the pressed one while the route stays', () => {
    const host = document.body.appendChild(document.createElement('div'));
    const root = createRoot(host);
    const shown = () => host.querySelector('button')!.dataset.modo;
    act(() => root.render(createElement(ModeButton, { route: 'help' })));
    expect(shown()).toBe('help');
    act(() => host.querySelector('button')!.click());
    act(() => root.render(createElement(ModeButton, { route: 'help' })));
    expect(shown()).toBe('work');
    act(() => root.render(createElement(ModeButton, { route: 'chat' })));
    expect(shown()).toBe('chat');
    act(() => root.unmount());
    host.remove();
  });
});
