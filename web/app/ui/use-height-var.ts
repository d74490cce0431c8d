import { useCallback, useEffect, useState } from 'react';

// Exposes the measured element's height on the host as the custom property `name` (in px).
export function useHeightVar(
  name: string,
): [host: (element: HTMLElement | null) => void, measured: (element: HTMLElement | null) => void] {
  const [host, setHost] = useState<HTMLElement | null>(null);
  const [measured, setMeasured] = useState<HTMLElement | null>(null);

  useEffect(() => {
    if (!host) return;
    if (!measured) {
      host.style.removeProperty(name);
      return;
    }
    const update = () => host.style.setProperty(name, `${measured.offsetHeight}px`);
    update();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(update);
    observer.observe(measured);
    return () => observer.disconnect();
  }, [host, measured, name]);

  return [useCallback((element) => setHost(element), []), useCallback((element) => setMeasured(element), [])];
}
