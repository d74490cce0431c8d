// The mouse, wheel and touch input over the live frame, mapped to the frame's own points and
// handed on only while the user controls the browser.
import { useEffect, useRef, type MouseEvent, type PointerEvent, type RefObject } from 'react';
import type { LiveFrame, LiveInput } from './live-records';
import { buttonOf, clicksOf, framePoint, moveIntervalMs, touchEnd, touchMove, touchStart, wheelInput, type TouchTrack } from './pointer';

export type InputSink = RefObject<(event: LiveInput) => void>;

// Which element shows the frame; the wheel listener follows it from one to the next.
export type FrameElementKind = 'canvas' | 'img' | null;

// Wheel over the image scrolls the task's page, not this one (React's own wheel listener is passive).
export function useWheelInput(image: RefObject<HTMLElement | null>, input: InputSink, controlling: boolean, shownAs: FrameElementKind) {
  useEffect(() => {
    const element = image.current;
    if (!element || !controlling) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const box = element.getBoundingClientRect();
      const point = framePoint(event.clientX, event.clientY, box);
      if (point) input.current(wheelInput(point, event.deltaX, event.deltaY));
    };
    element.addEventListener('wheel', onWheel, { passive: false });
    return () => element.removeEventListener('wheel', onWheel);
  }, [image, input, controlling, shownAs]);
}

interface PointerSetting {
  image: RefObject<HTMLElement | null>;
  // Pressing a mouse button over the frame gives the keyboard capture the focus.
  keyboard: RefObject<HTMLTextAreaElement | null>;
  input: InputSink;
  controlling: boolean;
  frame: LiveFrame | null;
}

export function useScreenPointer({ image, keyboard, input, controlling, frame }: PointerSetting) {
  const lastMove = useRef(0);
  const touch = useRef<TouchTrack | null>(null);

  const pointOf = (clientX: number, clientY: number) => {
    const box = image.current?.getBoundingClientRect();
    return box ? framePoint(clientX, clientY, box) : null;
  };

  const mouseButton = (acao: 'premir' | 'largar') => (event: MouseEvent<HTMLElement>) => {
    if (!controlling) return;
    event.preventDefault();
    const point = pointOf(event.clientX, event.clientY);
    if (acao === 'premir') keyboard.current?.focus({ preventScroll: true });
    if (point) input.current({ t: 'rato', acao, ...point, botao: buttonOf(event.button), cliques: clicksOf(event.detail) });
  };

  const onMouseMove = (event: MouseEvent<HTMLElement>) => {
    if (!controlling || event.timeStamp - lastMove.current < moveIntervalMs) return;
    const point = pointOf(event.clientX, event.clientY);
    if (!point) return;
    lastMove.current = event.timeStamp;
    input.current({ t: 'rato', acao: 'mover', ...point });
  };

  // Fingers and pens: a tap clicks, a drag scrolls. The mouse has its own handlers above.
  const onPointerDown = (event: PointerEvent<HTMLElement>) => {
    if (!controlling || event.pointerType === 'mouse') return;
    event.preventDefault();
    const point = pointOf(event.clientX, event.clientY);
    touch.current = point ? touchStart(point, event.clientX, event.clientY) : null;
  };
  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    const track = touch.current;
    const box = image.current?.getBoundingClientRect();
    if (!track || !box || event.pointerType === 'mouse') return;
    const next = touchMove(track, event.clientX, event.clientY, box, frame);
    touch.current = next.track;
    if (next.event) input.current(next.event);
  };
  const onPointerUp = (event: PointerEvent<HTMLElement>) => {
    const track = touch.current;
    touch.current = null;
    if (!track || event.pointerType === 'mouse') return;
    const click = touchEnd(track);
    if (click) input.current(click);
  };

  return {
    onMouseDown: mouseButton('premir'),
    onMouseUp: mouseButton('largar'),
    onMouseMove,
    onPointerDown,
    onPointerMove,
    onPointerUp,
    onPointerCancel: () => (touch.current = null),
    onContextMenu: (event: MouseEvent<HTMLElement>) => event.preventDefault(),
  };
}

export type ScreenHandlers = ReturnType<typeof useScreenPointer>;
