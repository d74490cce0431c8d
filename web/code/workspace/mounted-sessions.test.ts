import { describe, expect, it } from 'vitest';
import { keepMounted, mountedBound, mountSession, noneMounted, type MountedSessions } from './mounted-sessions';

type Step = ['show' | 'phone', string] | ['run' | 'end', string];

// Plays the steps as the host does: each open or run change is followed by what stays mounted.
function play(steps: Step[]): MountedSessions & { front: string | null } {
  let mounted = noneMounted;
  let front: string | null = null;
  const running = new Set<string>();
  for (const [what, id] of steps) {
    if (what === 'show' || what === 'phone') {
      if (what === 'show') front = id;
      mounted = mountSession(mounted, id, what === 'show');
    } else if (what === 'run') running.add(id);
    else running.delete(id);
    mounted = keepMounted(mounted, front, running);
  }
  return { ...mounted, front };
}

const shown = (count: number, prefix = 's'): Step[] => Array.from({ length: count }, (_, k): Step => ['show', `${prefix}${k}`]);

describe('the mounted sessions', () => {
  it.each<[string, Step[], string[]]>([
    ['sixty sessions opened one after another keep only the last', shown(60), ['s59']],
    ['a session left while its agent runs stays until it ends', [['show', 'a'], ['run', 'a'], ['show', 'b'], ['show', 'c']], ['a', 'c']],
    ['and then unmounts', [['show', 'a'], ['run', 'a'], ['show', 'b'], ['end', 'a']], ['b']],
    ['the session in front stays when its run ends', [['show', 'a'], ['run', 'a'], ['end', 'a']], ['a']],
    ['the phone keeps at most the bound, the newest first', [['show', 'x'], ...shown(6, 'p').map(([, id]): Step => ['phone', id])], ['x', 'p3', 'p4', 'p5']],
    ['a phone session once shown and left unmounts', [['phone', 'p'], ['show', 'p'], ['show', 'q']], ['q']],
    ['running sessions are never unmounted, past the bound too', [...shown(6).flatMap(([, id]): Step[] => [['show', id], ['run', id]]), ['phone', 'p']], ['s0', 's1', 's2', 's3', 's4', 's5']],
  ])('%s', (_, steps, ids) => {
    expect(play(steps).ids).toEqual(ids);
  });

  it('keeps each workspace in its place, and gives back the same object when nothing unmounts', () => {
    const before = play([['phone', 'p'], ['show', 'a'], ['run', 'a'], ['show', 'b']]);
    expect(before.ids).toEqual(['p', 'a', 'b']);
    const again = keepMounted(mountSession(before, 'a', true), 'a', new Set(['a']));
    expect(again.ids).toEqual(['p', 'a']);
    expect(keepMounted(again, 'a', new Set())).toBe(again);
    expect(mountedBound).toBeLessThanOrEqual(4);
  });
});
