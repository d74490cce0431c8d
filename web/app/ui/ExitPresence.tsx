import { Children, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { exitTransitionMs } from './transition-time';

// The last pointer press on the page, for the transform origin of what it opens.
let lastPress: { x: number; y: number; at: number } | null = null;
let pressWatch = false;

function watchPresses(): void {
  if (pressWatch || typeof document === 'undefined') return;
  pressWatch = true;
  document.addEventListener(
    'pointerdown',
    (event) => {
      lastPress = { x: event.clientX, y: event.clientY, at: performance.now() };
    },
    true,
  );
}

const recentPressMs = 800;
const longestExitMs = 600;

function offset(point: number, start: number, size: number): string {
  const position = point - start;
  if (position <= 0) return '0%';
  if (position >= size) return '100%';
  return `${position}px`;
}

// Points the child's scale origin at the press (or the focused control) that opened it.
function setOrigin(child: HTMLElement): void {
  const width = child.offsetWidth;
  const height = child.offsetHeight;
  if (width === 0 || height === 0) return;
  let point: { x: number; y: number } | null = null;
  if (lastPress && performance.now() - lastPress.at < recentPressMs) {
    point = lastPress;
  } else if (document.activeElement instanceof HTMLElement && document.activeElement !== document.body) {
    const focused = document.activeElement.getBoundingClientRect();
    if (focused.width > 0 || focused.height > 0) {
      point = { x: focused.left + focused.width / 2, y: focused.top + focused.height / 2 };
    }
  }
  if (!point) return;
  // The box as it would be without its scale transform.
  const box = child.getBoundingClientRect();
  const [originX = 0, originY = 0] = getComputedStyle(child).transformOrigin.split(' ').map(parseFloat);
  const left = box.left - originX * (1 - box.width / width);
  const top = box.top - originY * (1 - box.height / height);
  child.style.setProperty('--vb-ox', offset(point.x, left, width));
  child.style.setProperty('--vb-oy', offset(point.y, top, height));
}

function hasContent(children: ReactNode): boolean {
  return Children.toArray(children).length > 0;
}

// Keeps its last children rendered (marked `data-a-sair`) while their exit transition runs.
export function ExitPresence({ children }: { children?: ReactNode }) {
  const present = hasContent(children);
  const last = useRef<ReactNode>(null);
  const [leaving, setLeaving] = useState(false);
  const [gone, setGone] = useState(!present);
  const wrapper = useRef<HTMLDivElement>(null);
  const appeared = useRef(false);

  if (present) {
    // Children that come back during an exit cancel it.
    last.current = children;
    if (leaving) setLeaving(false);
    if (gone) setGone(false);
  } else if (!gone && !leaving) {
    setLeaving(true);
  }
  const visible = present && !gone;

  useLayoutEffect(() => {
    watchPresses();
  }, []);

  useLayoutEffect(() => {
    if (visible && !appeared.current) {
      const child = wrapper.current?.firstElementChild;
      if (child instanceof HTMLElement) setOrigin(child);
    }
    appeared.current = visible;
  }, [visible]);

  useLayoutEffect(() => {
    if (!leaving) return;
    const finish = () => {
      last.current = null;
      setGone(true);
      setLeaving(false);
    };
    const child = wrapper.current?.firstElementChild;
    const ms = child ? exitTransitionMs(child) : 0;
    if (!child || ms === 0) {
      finish();
      return;
    }
    const onEnd = (event: Event) => {
      if (event.target !== child) return;
      const running = child.getAnimations?.().some((animation) => animation.playState === 'running') ?? false;
      if (!running) finish();
    };
    child.addEventListener('transitionend', onEnd);
    child.addEventListener('transitioncancel', onEnd);
    const timer = setTimeout(finish, Math.min(longestExitMs, ms + 80));
    return () => {
      clearTimeout(timer);
      child.removeEventListener('transitionend', onEnd);
      child.removeEventListener('transitioncancel', onEnd);
    };
  }, [leaving]);

  if (gone && !present) return null;
  return (
    <div
      ref={wrapper}
      className="vb-saida"
      data-a-sair={leaving ? '' : undefined}
      aria-hidden={leaving ? true : undefined}
      inert={leaving}
    >
      {present ? children : last.current}
    </div>
  );
}
