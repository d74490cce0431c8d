import { Minus, Square, X } from 'lucide-react';
import { useEffect, useMemo, useState, type MouseEvent as ReactMouseEvent, type ReactNode } from 'react';
import { insideDesktop, listen } from '../bridge';
import { windowNative, type WindowAction } from '../native';
import { isMacPlatform } from '../platform';
import { toast } from '../ui/toast';
import { chromeSlots } from './chrome-slots';

function windowAction(action: WindowAction): void {
  if (!insideDesktop()) return;
  windowNative.act(action).catch(() => {
    toast.error('Não foi possível controlar a janela.');
  });
}

const noDragTargets = 'button, a, input, textarea, select, [role="button"], [role="menu"], [role="listbox"]';

// A primary press on empty chrome moves the window; controls inside the chrome keep their press.
export function startsWindowDrag(event: Pick<MouseEvent, 'button' | 'target'>): boolean {
  return event.button === 0 && event.target instanceof Element && event.target.closest(noDragTargets) === null;
}

function onChromeMouseDown(event: ReactMouseEvent<HTMLDivElement>): void {
  if (!startsWindowDrag(event.nativeEvent)) return;
  event.preventDefault();
  windowAction(event.detail === 2 ? 'toggle_maximize' : 'start_dragging');
}

// Tracks the native window's fullscreen state (asked again after every resize).
function useFullscreen(): boolean {
  const [fullscreen, setFullscreen] = useState(false);
  useEffect(() => {
    if (!insideDesktop()) return;
    let mounted = true;
    let unlisten: (() => void) | undefined;
    const ask = () => {
      windowNative.isFullscreen().then(
        (answer) => {
          if (mounted) setFullscreen(answer === true);
        },
        () => {},
      );
    };
    ask();
    listen('vebo://resize', ask).then(
      (stop) => {
        if (mounted) unlisten = stop;
        else stop();
      },
      () => {},
    );
    return () => {
      mounted = false;
      unlisten?.();
    };
  }, []);
  return fullscreen;
}

export function DesktopWindow({ children, acessorio }: { children?: ReactNode; acessorio?: ReactNode }) {
  const [sidebar, setSidebar] = useState<HTMLElement | null>(null);
  const [toolbar, setToolbar] = useState<HTMLElement | null>(null);
  const fullscreen = useFullscreen();
  const slots = useMemo(() => ({ sidebar, toolbar }), [sidebar, toolbar]);
  const mac = isMacPlatform();

  const classes = ['vb-desktop-window', mac ? 'is-mac' : 'is-windows'];
  if (fullscreen) classes.push('is-fullscreen');

  return (
    <chromeSlots.Provider value={slots}>
      <div className={classes.join(' ')}>
        <div className="vb-window-chrome" onMouseDown={onChromeMouseDown}>
          <div className="vb-window-sidebar-slot" ref={setSidebar} />
          <div className="vb-window-toolbar-slot" ref={setToolbar} />
          {acessorio ? <div className="vb-window-acessorio">{acessorio}</div> : null}
          {mac ? null : (
            <div className="vb-window-controls">
              <button type="button" aria-label="Minimizar janela" onClick={() => windowAction('minimize')}>
                <Minus size={15} aria-hidden="true" />
              </button>
              <button
                type="button"
                aria-label="Maximizar ou restaurar janela"
                onClick={() => windowAction('toggle_maximize')}
              >
                <Square size={12} aria-hidden="true" />
              </button>
              <button type="button" aria-label="Fechar janela" onClick={() => windowAction('close')}>
                <X size={17} aria-hidden="true" />
              </button>
            </div>
          )}
        </div>
        <div className="vb-window-content">{children}</div>
      </div>
    </chromeSlots.Provider>
  );
}
