// Pointer, wheel and touch input over the frame image, as fractions of the image's box: the same
// point of the page whatever size the frame is shown at.
import type { LiveFrame, LiveInput, MouseButton } from './live-records';

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface FramePoint {
  x: number;
  y: number;
}

export const moveIntervalMs = 50;
export const touchSlopPx = 8;

const round4 = (value: number) => Math.round(value * 10_000) / 10_000;

// Nothing when the box has no size or the point lies outside it.
export function framePoint(clientX: number, clientY: number, box: Box): FramePoint | null {
  if (!(box.width > 0) || !(box.height > 0)) return null;
  const x = (clientX - box.left) / box.width;
  const y = (clientY - box.top) / box.height;
  if (x < 0 || x > 1 || y < 0 || y > 1) return null;
  return { x: round4(x), y: round4(y) };
}

const buttons: MouseButton[] = ['esquerdo', 'meio', 'direito'];
export const buttonOf = (button: number): MouseButton => buttons[button] ?? 'esquerdo';
export const clicksOf = (detail: number | undefined): number => (detail ? Math.min(3, Math.max(1, Math.round(detail))) : 1);

export function wheelInput(point: FramePoint, deltaX: number, deltaY: number): LiveInput {
  // `|| 0`: no minus zero for a step that does not move.
  return { t: 'roda', ...point, dx: Math.round(deltaX) || 0, dy: Math.round(deltaY) || 0 };
}

// A finger or a pen on the image: a tap clicks where it started, a drag scrolls the page.
export interface TouchTrack {
  start: FramePoint;
  lastX: number;
  lastY: number;
  moved: boolean;
}

export function touchStart(point: FramePoint, clientX: number, clientY: number): TouchTrack {
  return { start: point, lastX: clientX, lastY: clientY, moved: false };
}

// A drag scrolls by the finger's movement in the page's CSS pixels, the other way round.
export function touchMove(
  track: TouchTrack,
  clientX: number,
  clientY: number,
  box: Box,
  frame: Pick<LiveFrame, 'vw' | 'vh'> | null,
): { track: TouchTrack; event: LiveInput | null } {
  const dx = clientX - track.lastX;
  const dy = clientY - track.lastY;
  if (!track.moved && Math.hypot(dx, dy) < touchSlopPx) return { track, event: null };
  if (!(box.width > 0) || !(box.height > 0)) return { track, event: null };
  const scaleX = (frame?.vw || 1280) / box.width;
  const scaleY = (frame?.vh || 800) / box.height;
  return {
    track: { ...track, lastX: clientX, lastY: clientY, moved: true },
    event: wheelInput(track.start, -dx * scaleX, -dy * scaleY),
  };
}

// Lifting a finger that never moved is a click at the start point.
export function touchEnd(track: TouchTrack): LiveInput | null {
  return track.moved ? null : { t: 'rato', acao: 'clique', ...track.start, botao: 'esquerdo', cliques: 1 };
}
