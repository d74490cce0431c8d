// The cloud browser's screen: the last frame, and while the user controls it the mouse, wheel,
// touch and keyboard input over it, mapped to the frame and handed to the input queue.
import { useCallback, useEffect, useLayoutEffect, useRef, type ClipboardEvent, type KeyboardEvent, type MouseEvent, type PointerEvent, type RefObject } from 'react';
import { keyDecisionOf, textInputsOf } from './keyboard';
import type { LiveFrame, LiveInput } from './live-records';
import { buttonOf, clicksOf, framePoint, moveIntervalMs, touchEnd, touchMove, touchStart, wheelInput, type TouchTrack } from './pointer';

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

const keyboardLabel = 'Teclado do browser da tarefa: o que escreves vai para o site. Shift+Esc para sair.';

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
  const lastMove = useRef(0);
  const touch = useRef<TouchTrack | null>(null);
  const composing = useRef(false);
  const input = useRef(onInput);
  input.current = onInput;

  const pointOf = (clientX: number, clientY: number) => {
    const box = image.current?.getBoundingClientRect();
    return box ? framePoint(clientX, clientY, box) : null;
  };

  const bitmap = frame && 'bitmap' in frame.picture ? frame.picture.bitmap : null;
  useLayoutEffect(() => {
    if (bitmap && image.current instanceof HTMLCanvasElement) drawBitmap(image.current, bitmap);
  }, [bitmap]);

  // The keyboard takes the focus by itself where the device has a fine pointer.
  useEffect(() => {
    if (controlling && window.matchMedia?.('(pointer: fine)').matches) keyboard.current?.focus({ preventScroll: true });
  }, [controlling]);

  // Wheel over the image scrolls the task's page, not this one (React's own wheel listener is passive).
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
  }, [controlling, frame !== null, bitmap !== null]);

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

  const sendText = (text: string) => {
    for (const piece of textInputsOf(text)) input.current(piece);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    const { key, keyCode, ctrlKey, metaKey, shiftKey, altKey } = event;
    const decision = keyDecisionOf({ key, keyCode, ctrlKey, metaKey, shiftKey, altKey, isComposing: composing.current || event.nativeEvent.isComposing });
    if (decision.kind === 'pass') return;
    // Both are the live view's own: no shortcut of the application (Escape closing the viewer) sees them.
    event.preventDefault();
    event.stopPropagation();
    if (decision.kind === 'release') releaseTarget.current?.focus();
    else input.current(decision.event);
  };
  const takeText = () => {
    const area = keyboard.current;
    if (!area || composing.current || area.value === '') return;
    const text = area.value;
    area.value = '';
    sendText(text);
  };
  const onPaste = (event: ClipboardEvent<HTMLTextAreaElement>) => {
    event.preventDefault();
    sendText(event.clipboardData.getData('text'));
  };

  const frameText = `Browser da tarefa ao vivo. ${controlling ? 'Estás a controlar.' : 'O agente está a controlar.'}`;
  const screenProps = {
    ref: setImage,
    className: 'vb-live-frame',
    'data-controlo': controlling || undefined,
    onMouseDown: mouseButton('premir'),
    onMouseUp: mouseButton('largar'),
    onMouseMove,
    onPointerDown,
    onPointerMove,
    onPointerUp,
    onPointerCancel: () => (touch.current = null),
    onContextMenu: (event: MouseEvent<HTMLElement>) => event.preventDefault(),
  };
  return (
    <div className="vb-live-screen" role="group" aria-label="Ecrã do browser da tarefa">
      {controlling && (
        <textarea
          ref={keyboard}
          className="vb-live-keyboard"
          aria-label={keyboardLabel}
          autoComplete="off"
          autoCorrect="off"
          autoCapitalize="off"
          spellCheck={false}
          onKeyDown={onKeyDown}
          onInput={takeText}
          onCompositionStart={() => (composing.current = true)}
          onCompositionEnd={() => {
            composing.current = false;
            takeText();
          }}
          onPaste={onPaste}
        />
      )}
      {frame ? (
        'bitmap' in frame.picture ? (
          <canvas {...screenProps} width={frame.w || undefined} height={frame.h || undefined} role="img" aria-label={frameText} />
        ) : (
          <img {...screenProps} src={frame.picture.url} width={frame.w || undefined} height={frame.h || undefined} alt={frameText} draggable={false} />
        )
      ) : fallbackImage ? (
        <img className="vb-live-frame" src={`data:image/jpeg;base64,${fallbackImage}`} alt="Última captura do browser da tarefa (campos sensíveis tapados)" draggable={false} />
      ) : (
        <p className="vb-live-waiting">{ended ? 'A sessão do browser terminou.' : 'À espera da primeira imagem…'}</p>
      )}
      {badge && (
        <span className="vb-live-badge" data-controlo={controlling || undefined}>
          {badge}
        </span>
      )}
      {frame?.tapado && <span className="vb-live-masked"> Campos sensíveis tapados</span>}
    </div>
  );
}
