import { afterEach, describe, expect, it } from 'vitest';
import { installFakeBridge } from '../../test/fake-bridge';
import { currentNotices, dismissNotice } from '../ui/toast';
import { applyTheme } from './theme';

const settle = () => new Promise((done) => setTimeout(done, 0));

afterEach(() => {
  for (const notice of currentNotices()) dismissNotice(notice.id);
});

describe('applyTheme', () => {
  it('says a choice the native side could not keep only when the user made it', async () => {
    const notKept = 'Não foi possível guardar o tema neste computador: o disco está cheio. Liberta espaço no disco e tenta novamente.';
    const bridge = installFakeBridge().handle('plugin:app|set_app_theme', () => {
      throw new Error(notKept);
    });
    applyTheme('dark');
    await settle();
    expect(currentNotices()).toEqual([]);
    applyTheme('light', true);
    await settle();
    expect(currentNotices().map((n) => n.message)).toEqual([notKept]);
    expect(document.documentElement.getAttribute('data-theme')).toBe('light');
    // Said once: the next choice that fails the same way stacks no second notice.
    applyTheme('dark', true);
    await settle();
    expect(currentNotices().map((n) => n.message)).toEqual([notKept]);
    expect(bridge.callsTo('sync_window_chrome')).toEqual([]);
  });
});
