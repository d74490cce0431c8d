// Follows the thread's end while the user has not scrolled away from it, with the way back to it.
import { useCallback, useRef, useState, type RefObject, type UIEvent } from 'react';

// How near the end the view still counts as following it.
const followSlackPx = 80;

export interface FollowEnd {
  scroller: RefObject<HTMLDivElement | null>;
  following: boolean;
  toEnd(): void;
  toEndNextFrame(): void;
  // Follows the end again, as a new task does.
  resume(): void;
  onScroll(event: UIEvent<HTMLDivElement>): void;
  jumpToEnd(): void;
}

export function useFollowEnd(): FollowEnd {
  const [following, setFollowing] = useState(true);
  const followingRef = useRef(following);
  followingRef.current = following;
  const scroller = useRef<HTMLDivElement>(null);

  const toEnd = useCallback(() => {
    const box = scroller.current;
    if (followingRef.current && box) box.scrollTop = box.scrollHeight;
  }, []);
  // Older entries joining above the shown ones move the end: it is found again in the next
  // frame's own layout, not in a layout forced inside every commit.
  const endFrame = useRef(0);
  const toEndNextFrame = useCallback(() => {
    cancelAnimationFrame(endFrame.current);
    endFrame.current = requestAnimationFrame(toEnd);
  }, [toEnd]);

  const resume = useCallback(() => setFollowing(true), []);
  const onScroll = useCallback((event: UIEvent<HTMLDivElement>) => {
    const box = event.currentTarget;
    setFollowing(box.scrollHeight - box.scrollTop - box.clientHeight <= followSlackPx);
  }, []);
  const jumpToEnd = useCallback(() => {
    setFollowing(true);
    scroller.current?.scrollTo?.({ top: scroller.current.scrollHeight, behavior: 'smooth' });
  }, []);

  return { scroller, following, toEnd, toEndNextFrame, resume, onScroll, jumpToEnd };
}
