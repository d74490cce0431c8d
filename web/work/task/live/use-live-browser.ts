// The state of one live view: the connection loop's state, the live state, the last frame and the
// frame rate, the notice and the error, and the commands with their flag.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import type { WorkLiveGroup } from '../../client/work-group';
import type { LiveMessage } from '../../client/work-stream';
import { runLiveConnection } from './connection';
import { messageOf } from './input-sender';
import { frameOf, liveStateOf, refusedFrameNotice, releaseFrame, type ConnectionState, type LiveBrowserState, type LiveFrame } from './live-records';
import { openLiveStream } from './off-thread-reader';

const rateWindowMs = 2_000;

export interface LiveBrowser {
  connection: ConnectionState;
  live: LiveBrowserState | null;
  frame: LiveFrame | null;
  fps: number;
  notice: string;
  error: string;
  busy: boolean;
  setNotice(text: string): void;
  setError(text: string): void;
  // Resolves true when the service took the command.
  command(body: Record<string, unknown>): Promise<boolean>;
}

export function useLiveBrowser(
  taskId: string,
  api: WorkLiveGroup,
  active: boolean,
  onStateChange?: (state: LiveBrowserState | null) => void,
): LiveBrowser {
  const [connection, setConnection] = useState<ConnectionState>('a-ligar');
  const [live, setLive] = useState<LiveBrowserState | null>(null);
  const [frame, setFrame] = useState<LiveFrame | null>(null);
  const [fps, setFps] = useState(0);
  const [notice, setNotice] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const frameTimes = useRef<number[]>([]);
  const onScreen = useRef<LiveFrame | null>(null);
  const reportState = useRef(onStateChange);
  reportState.current = onStateChange;

  const takeState = useCallback((state: LiveBrowserState | null) => {
    setLive(state);
    reportState.current?.(state);
  }, []);

  useEffect(() => {
    if (!active) return;
    const abort = new AbortController();
    // A frame is decoded off the page's thread before it replaces the one on screen, so drawing
    // it costs no decoding; a frame overtaken by a newer one while decoding is not shown.
    let arrived = 0;
    let shown = 0;
    let latest: LiveFrame | null = null;
    const showDecoded = (next: LiveFrame, order: number) => {
      const show = () => {
        if (abort.signal.aborted || order < shown) return releaseFrame(next);
        shown = order;
        // A frame handed to the screen but not drawn yet never will be.
        if (latest && latest !== onScreen.current) releaseFrame(latest);
        latest = next;
        setFrame(next);
      };
      const { picture } = next;
      const image = new Image();
      if ('bitmap' in picture || typeof image.decode !== 'function') return show();
      image.src = picture.url;
      image.decode().then(show, show);
    };
    const onMessage = (message: LiveMessage) => {
      if (message.t === 'estado') {
        takeState(liveStateOf(message.estado));
      } else if (message.t === 'frame') {
        const refused = refusedFrameNotice(message);
        if (refused) return setNotice(refused);
        const next = frameOf(message);
        if (!next) return;
        frameTimes.current.push(performance.now());
        showDecoded(next, ++arrived);
      } else if (message.t === 'aviso' && typeof message.mensagem === 'string') {
        setNotice(message.mensagem);
      } else if (message.t === 'fim') {
        takeState(null);
      }
    };
    const stream = { connect: (id: string, signal: AbortSignal) => openLiveStream(api, id, signal) };
    void runLiveConnection(taskId, stream, abort.signal, {
      state: setConnection,
      message: onMessage,
      error: (text) => setError(text ?? ''),
    });
    return () => {
      abort.abort();
      if (latest && latest !== onScreen.current) releaseFrame(latest);
    };
  }, [taskId, api, active, takeState]);

  // The frame a new one replaced on screen is released as soon as the screen no longer shows it.
  useLayoutEffect(() => {
    const previous = onScreen.current;
    onScreen.current = frame;
    if (previous && previous !== frame) releaseFrame(previous);
  }, [frame]);
  useEffect(
    () => () => {
      if (onScreen.current) releaseFrame(onScreen.current);
    },
    [],
  );

  // The rate shown is that of the frames of the last 2 s.
  useEffect(() => {
    const timer = setInterval(() => {
      const since = performance.now() - rateWindowMs;
      frameTimes.current = frameTimes.current.filter((at) => at >= since);
      setFps(Math.round(frameTimes.current.length / 2));
    }, 1_000);
    return () => clearInterval(timer);
  }, []);

  const command = useCallback(
    async (body: Record<string, unknown>) => {
      setBusy(true);
      setError('');
      try {
        const reply = await api.command(taskId, body);
        const estado = (reply as { estado?: unknown } | null)?.estado;
        if (estado !== undefined) takeState(liveStateOf(estado));
        return true;
      } catch (failure) {
        setError(messageOf(failure, 'Não foi possível concluir.'));
        return false;
      } finally {
        setBusy(false);
      }
    },
    [api, taskId, takeState],
  );

  return { connection, live, frame, fps, notice, error, busy, setNotice, setError, command };
}
