import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge } from '../../test/fake-bridge';
import { keyringLockedEvent } from '../native';
import { keyringLockedText, keyringSlowText, watchKeyringWait } from './keyring-wait';

afterEach(() => vi.useRealTimers());

describe('the line while the credential is read', () => {
  it.each([
    ['the native side says the keyring is locked', 500, true, [keyringLockedText]],
    ['the read takes longer than two seconds', 2500, false, [keyringSlowText]],
    ['locked after the read was said to be slow', 2500, true, [keyringSlowText, keyringLockedText]],
    ['the read answers at once', 100, false, []],
  ])('%s', async (_name, readMs, locked, lines) => {
    vi.useFakeTimers();
    const bridge = installFakeBridge();
    const shown: string[] = [];
    const stop = watchKeyringWait((line) => shown.push(line));
    await vi.advanceTimersByTimeAsync(readMs - 50);
    if (locked) bridge.emit(keyringLockedEvent, true);
    await vi.advanceTimersByTimeAsync(50);
    stop();
    // Nothing more once the credential is read.
    bridge.emit(keyringLockedEvent, true);
    await vi.advanceTimersByTimeAsync(5000);
    expect(shown).toEqual(lines);
  });
});
