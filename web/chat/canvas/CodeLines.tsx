// A long code document as plain lines, drawing only those in view, long lines in rows: highlighting and laying out a
// document of a megabyte at once would hold the page for seconds.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';

const lineHeight = 20;
const overscan = 30;
// Characters searched for line ends per task, each slice far below a frame's budget.
const scanSlice = 64 * 1024;

interface LineIndex {
  text: string;
  // Where each line starts; complete once `scanned` reaches the end of the text.
  starts: number[];
  scanned: number;
}

// Longer lines are shown in rows of this many characters: a row is laid out whole, and one
// line of megabytes would hold the page as long as the text view.
export const widestRow = 2000;

// Finds the line ends from `index.scanned` up to `until`, adding the rows that start there.
function scan(index: LineIndex, until: number): LineIndex {
  const { text } = index;
  const found: number[] = [];
  let start = index.starts[index.starts.length - 1];
  let end = text.indexOf('\n', index.scanned);
  // Without another line end the rest is known to its end, and is cut into rows at once.
  const limit = end === -1 ? text.length : Math.min(until, text.length);
  for (;;) {
    const lineEnd = end === -1 ? text.length : end;
    while (lineEnd - start > widestRow && start + widestRow <= limit) found.push((start += widestRow));
    if (end === -1 || end >= limit) break;
    found.push((start = end + 1));
    end = text.indexOf('\n', start);
  }
  return { text, starts: index.starts.concat(found), scanned: end === -1 ? text.length : limit };
}

// The line index of `text`, built a slice per task: splitting a megabyte into lines in one task
// would hold the frame that first draws it. Until it is complete, the lines still unknown are
// counted at the average length of those found.
function useLineIndex(text: string): LineIndex {
  const [index, setIndex] = useState<LineIndex>(() => scan({ text, starts: [0], scanned: 0 }, scanSlice));
  const current = index.text === text ? index : scan({ text, starts: [0], scanned: 0 }, scanSlice);
  if (current !== index) setIndex(current);

  useEffect(() => {
    if (current.scanned >= text.length) return;
    const timer = setTimeout(() => setIndex((last) => (last.text === text ? scan(last, last.scanned + scanSlice) : last)), 0);
    return () => clearTimeout(timer);
  }, [current, text]);
  return current;
}

export function CodeLines({ text }: { text: string }) {
  const index = useLineIndex(text);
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

  const { starts, scanned } = index;
  const complete = scanned >= text.length;
  // Lines found so far: the last start only opens a line once the text is known to its end.
  const known = complete ? starts.length : starts.length - 1;
  const total = complete ? known : Math.max(known + 1, Math.round((starts.length * text.length) / Math.max(1, scanned)));
  const first = Math.min(known, Math.max(0, Math.floor(view.top / lineHeight) - overscan));
  const last = Math.min(known, Math.ceil((view.top + view.height) / lineHeight) + overscan);
  // Each row up to the next start, without the line end that closes it.
  const rowEnd = (k: number) => (k + 1 < starts.length ? starts[k + 1] - (text[starts[k + 1] - 1] === '\n' ? 1 : 0) : text.length);
  const shown = Array.from({ length: Math.max(0, last - first) }, (_, j) => text.slice(starts[first + j], rowEnd(first + j))).join('\n');
  return (
    <div ref={box} className="vb-canvas-linhas" role="region" aria-label="Código">
      <pre className="vb-canvas-linhas-corpo" style={{ height: total * lineHeight }}>
        <code style={{ transform: `translateY(${first * lineHeight}px)` }}>{shown}</code>
      </pre>
    </div>
  );
}
