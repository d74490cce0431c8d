// The cloud browser's screen: the last frame, and while the user controls it the mouse, wheel,
// touch and keyboard input over it, mapped to the frame and handed to the input queue.
import { useCallback, useLayoutEffect, useRef, type RefObject } from 'react';
import { ScreenshotImage } from '../ScreenshotImage';
import { LiveKeyboard } from './LiveKeyboard';
import type { LiveFrame, LiveInput } from './live-records';
import { useScreenPointer, useWheelInput, type ScreenHandlers } from './use-screen-pointer';

export interface LiveScreenProps {
  frame: LiveFrame | null;
  fallbackImage?: string | null;
  ended: boolean;
  controlling: boolean;
  // "Estás a controlar" or "O agente está a controlar", with the time left; none without a live state.
  badge: string | null;
  onInput(event: LiveInput): void;
  // Where Shift+Escape sends the focus.
  releaseTarget: RefObject<HTMLButtonElement | null>;
}

// Hands the bitmap to the canvas without copying it; a canvas that has no such context draws a
// copy. A bitmap already drawn (or released) has no size and is left alone.
function drawBitmap(canvas: HTMLCanvasElement, bitmap: ImageBitmap): void {
  if (bitmap.width === 0) return;
  const renderer = canvas.getContext('bitmaprenderer');
  if (renderer) return renderer.transferFromImageBitmap(bitmap);
  canvas.getContext('2d')?.drawImage(bitmap, 0, 0, canvas.width, canvas.height);
  bitmap.close();
}

export function LiveScreen({ frame, fallbackImage, ended, controlling, badge, onInput, releaseTarget }: LiveScreenProps) {
  // The frame's element: a canvas for a decoded bitmap, an image for an address.
  const image = useRef<HTMLElement | null>(null);
  const setImage = useCallback((element: HTMLElement | null) => void (image.current = element), []);
  const keyboard = useRef<HTMLTextAreaElement>(null);
  const input = useRef(onInput);
  input.current = onInput;

  const bitmap = frame && 'bitmap' in frame.picture ? frame.picture.bitmap : null;
  useLayoutEffect(() => {
    if (bitmap && image.current instanceof HTMLCanvasElement) drawBitmap(image.current, bitmap);
  }, [bitmap]);

  useWheelInput(image, input, controlling, frame ? (bitmap ? 'canvas' : 'img') : null);
  const pointer = useScreenPointer({ image, keyboard, input, controlling, frame });

  return (
    <div className="vb-live-screen" role="group" aria-label="Ecrã do browser da tarefa">
      {controlling && <LiveKeyboard area={keyboard} input={input} releaseTarget={releaseTarget} />}
      <FrameView frame={frame} fallbackImage={fallbackImage} ended={ended} controlling={controlling} imageRef={setImage} handlers={pointer} />
      {badge && (
        <span className="vb-live-badge" data-controlo={controlling || undefined}>
          {badge}
        </span>
      )}
      {frame?.tapado && <span className="vb-live-masked"> Campos sensíveis tapados</span>}
    </div>
  );
}

interface FrameViewProps extends Pick<LiveScreenProps, 'frame' | 'fallbackImage' | 'ended' | 'controlling'> {
  imageRef: (element: HTMLElement | null) => void;
  handlers: ScreenHandlers;
}

// The last frame, else the last capture the task kept, else a line saying why there is none.
function FrameView({ frame, fallbackImage, ended, controlling, imageRef, handlers }: FrameViewProps) {
  if (!frame) {
    return fallbackImage ? (
      <ScreenshotImage className="vb-live-frame" screenshot={fallbackImage} alt="Última captura do browser da tarefa (campos sensíveis tapados)" draggable={false} />
    ) : (
      <p className="vb-live-waiting">{ended ? 'A sessão do browser terminou.' : 'À espera da primeira imagem…'}</p>
    );
  }
  const frameText = `Browser da tarefa ao vivo. ${controlling ? 'Estás a controlar.' : 'O agente está a controlar.'}`;
  const screen = { ref: imageRef, className: 'vb-live-frame', 'data-controlo': controlling || undefined, width: frame.w || undefined, height: frame.h || undefined, ...handlers };
  return 'bitmap' in frame.picture ? (
    <canvas {...screen} role="img" aria-label={frameText} />
  ) : (
    <img {...screen} src={frame.picture.url} alt={frameText} draggable={false} />
  );
}
