// A long code document as plain lines, drawing only those in view: highlighting and laying out a
// document of a megabyte at once would hold the page for seconds.
import { useLayoutEffect, useMemo, useRef, useState } from 'react';

const lineHeight = 20;
const overscan = 30;

export function CodeLines({ text }: { text: string }) {
  const lines = useMemo(() => text.split('\n'), [text]);
  const box = useRef<HTMLDivElement>(null);
  const [view, setView] = useState({ top: 0, height: 800 });

  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const measure = () => setView({ top: element.scrollTop, height: element.clientHeight || 800 });
    measure();
    element.addEventListener('scroll', measure, { passive: true });
    window.addEventListener('resize', measure);
    return () => {
      element.removeEventListener('scroll', measure);
      window.removeEventListener('resize', measure);
    };
  }, []);

  const first = Math.max(0, Math.floor(view.top / lineHeight) - overscan);
  const last = Math.min(lines.length, Math.ceil((view.top + view.height) / lineHeight) + overscan);
  return (
    <div ref={box} className="vb-canvas-linhas" role="region" aria-label="Código">
      <pre className="vb-canvas-linhas-corpo" style={{ height: lines.length * lineHeight }}>
        <code style={{ transform: `translateY(${first * lineHeight}px)` }}>{lines.slice(first, last).join('\n')}</code>
      </pre>
    </div>
  );
}
