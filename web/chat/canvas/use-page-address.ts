// The preview page as an object address for the sandboxed frame. Handing a frame a megabyte as its
// `srcdoc` copies and converts the whole text inside the one task that sets the attribute, and so
// does making one blob of it; the page is therefore encoded a slice per task, the slices joined
// into one blob by reference, and the frame loads the page from its address on its own time. Each
// address is released once the next replaces it or the preview goes away: a page already loaded
// stays as it is until then, so the frame is never emptied between two pages.
import { useEffect, useState } from 'react';

// Characters encoded per task, each slice far below a frame's budget.
const sliceLength = 64 * 1024;

// Where to cut near `at` without parting the two halves of a character outside the basic plane.
function cutAt(text: string, at: number): number {
  if (at >= text.length) return text.length;
  const code = text.charCodeAt(at);
  return code >= 0xdc00 && code <= 0xdfff ? at + 1 : at;
}

export function usePageAddress(page: string | null): string | null {
  const [url, setUrl] = useState<string | null>(null);
  useEffect(() => {
    if (page === null) {
      setUrl(null);
      return;
    }
    const parts: Blob[] = [];
    let made: string | null = null;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const step = (from: number) => {
      const to = cutAt(page, from + sliceLength);
      parts.push(new Blob([page.slice(from, to)]));
      if (to < page.length) {
        timer = setTimeout(() => step(to), 0);
        return;
      }
      made = URL.createObjectURL(new Blob(parts, { type: 'text/html;charset=utf-8' }));
      setUrl(made);
    };
    // A short page is given at once; a long one starts after the switch has been drawn.
    if (page.length <= sliceLength) step(0);
    else timer = setTimeout(() => step(0), 0);
    return () => {
      clearTimeout(timer);
      if (made) URL.revokeObjectURL(made);
    };
  }, [page]);
  return page === null ? null : url;
}
