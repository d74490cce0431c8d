import { useEffect, useRef, useState } from 'react';
import { currentNotices, dismissNotice, subscribeNotices, type Notice } from './toast';
import { exitTransitionMs } from './transition-time';

export function ToastItem({ notice, leaving, elementRef }: {
  notice: Notice;
  leaving?: boolean;
  elementRef?: (element: HTMLDivElement | null) => void;
}) {
  return (
    <div
      ref={elementRef}
      className={notice.tone === 'error' ? 'vb-toast vb-toast-error' : 'vb-toast'}
      data-a-sair={leaving ? '' : undefined}
      inert={leaving}
    >
      <span>{notice.message}</span>
      <button type="button" className="vb-toast-x" aria-label="Fechar aviso" onClick={() => dismissNotice(notice.id)}>
        ×
      </button>
    </div>
  );
}

// The page's one notice region. A notice that goes stays rendered, marked as leaving, until its
// exit transition has run.
export function Toasts() {
  const [shown, setShown] = useState<Notice[]>(currentNotices);
  const [leaving, setLeaving] = useState<Notice[]>([]);
  const shownRef = useRef(shown);
  const elements = useRef(new Map<number, HTMLDivElement>());
  const timers = useRef(new Map<number, ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const update = (list: Notice[]) => {
      const gone = shownRef.current.filter((n) => !list.some((m) => m.id === n.id));
      shownRef.current = list;
      setShown(list);
      if (gone.length > 0) setLeaving((current) => [...current, ...gone]);
    };
    update(currentNotices());
    return subscribeNotices(update);
  }, []);

  useEffect(() => {
    for (const notice of leaving) {
      if (timers.current.has(notice.id)) continue;
      const element = elements.current.get(notice.id);
      const drop = () => {
        timers.current.delete(notice.id);
        setLeaving((current) => current.filter((n) => n.id !== notice.id));
      };
      const ms = element ? exitTransitionMs(element) : 0;
      timers.current.set(notice.id, setTimeout(drop, ms));
    }
  }, [leaving]);

  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending.values()) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  if (shown.length === 0 && leaving.length === 0) return null;
  const all = [
    ...shown.map((notice) => ({ notice, leaving: false })),
    ...leaving.filter((n) => !shown.some((s) => s.id === n.id)).map((notice) => ({ notice, leaving: true })),
  ].sort((a, b) => a.notice.id - b.notice.id);

  return (
    <div className="vb-toasts" role="status" aria-live="polite">
      {all.map(({ notice, leaving: isLeaving }) => (
        <ToastItem
          key={notice.id}
          notice={notice}
          leaving={isLeaving}
          elementRef={(element) => {
            if (element) elements.current.set(notice.id, element);
            else elements.current.delete(notice.id);
          }}
        />
      ))}
    </div>
  );
}
