import { renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useKeptPlace, type KeptPlaceOptions } from './kept-place';

function mount(options: Partial<KeptPlaceOptions> = {}) {
  const navigate = vi.fn();
  const openSettings = vi.fn();
  const initial: KeptPlaceOptions = { ready: true, user: 'ana@vebochat.test', path: '/chat', settings: null, navigate, openSettings, ...options };
  const hook = renderHook((props: KeptPlaceOptions) => useKeptPlace(props), { initialProps: initial });
  return { ...hook, navigate, openSettings, initial };
}

describe('the place kept across a reload of the page', () => {
  afterEach(() => sessionStorage.clear());

  it('opens the conversation and the settings section the user was at before the reload', () => {
    const before = mount();
    before.rerender({ ...before.initial, path: '/chat/c-42' });
    before.rerender({ ...before.initial, path: '/chat/c-42', settings: 'aparencia' });
    before.unmount();

    // The page loaded again: not ready until signed in, then back where the user was.
    const after = mount({ ready: false });
    expect(after.navigate).not.toHaveBeenCalled();
    after.rerender({ ...after.initial, ready: true });
    expect(after.navigate).toHaveBeenCalledWith('/chat/c-42');
    expect(after.openSettings).toHaveBeenCalledWith('aparencia');
  });

  // A new chat's conversation takes its path when the first reply ends; a page lost while that
  // reply arrives goes back to the conversation, on the new chat's path only.
  it.each([
    ['/chat', '/chat/c-9'],
    ['/work', '/work'],
  ])('keeps the conversation a reply is creating on %s as %s', (path, kept) => {
    const before = mount({ path });
    before.rerender({ ...before.initial, conversation: 'c-9' });
    before.unmount();
    const after = mount();
    expect(after.navigate.mock.calls).toEqual([[kept]]);
  });

  it('opens the new chat when the page is lost again within a minute of going back', () => {
    vi.useFakeTimers({ toFake: ['Date'] });
    try {
      const kept = JSON.stringify({ user: 'ana@vebochat.test', path: '/chat/c-7', settings: null });
      sessionStorage.setItem('vb-place', kept);
      mount().unmount();
      sessionStorage.setItem('vb-place', kept);
      vi.advanceTimersByTime(30_000);
      const again = mount();
      expect(again.navigate).not.toHaveBeenCalled();
      again.unmount();
      vi.advanceTimersByTime(61_000);
      sessionStorage.setItem('vb-place', kept);
      expect(mount().navigate).toHaveBeenCalledWith('/chat/c-7');
    } finally {
      vi.useRealTimers();
    }
  });

  it('opens the new chat after a reload the page itself went through in order, and only that load', () => {
    // Signing in reloads in order before any place is kept: the mark is spent on the next load.
    const signingIn = mount({ ready: false });
    window.dispatchEvent(new Event('pagehide'));
    signingIn.unmount();
    const signedIn = mount();
    expect(signedIn.navigate).not.toHaveBeenCalled();
    signedIn.rerender({ ...signedIn.initial, path: '/code' });
    signedIn.unmount();
    // That page lost: back where it was.
    const lost = mount();
    expect(lost.navigate).toHaveBeenCalledWith('/code');
    // A reload in order from there starts afresh.
    window.dispatchEvent(new Event('pagehide'));
    lost.unmount();
    sessionStorage.removeItem('vb-place-restored');
    expect(mount().navigate).not.toHaveBeenCalled();
  });

  it.each([
    ['nothing kept (a fresh start)', null],
    ['a place of another account', JSON.stringify({ user: 'rui@vebochat.test', path: '/chat/c-1', settings: null })],
    ['a damaged record', '{"user":'],
    ['a path that is not the app’s', JSON.stringify({ user: 'ana@vebochat.test', path: 'https://elsewhere', settings: null })],
  ])('opens the new chat as a start does with %s', (_, kept) => {
    if (kept !== null) sessionStorage.setItem('vb-place', kept);
    const { navigate, openSettings } = mount();
    expect(navigate).not.toHaveBeenCalled();
    expect(openSettings).not.toHaveBeenCalled();
  });
});
