// The time left of the user's control of the cloud browser, as the badge shows it.
import { useEffect, useState } from 'react';

export const controlTimeShownUnderS = 600;

// Whole seconds to `ate`, at least 0.
export const secondsLeft = (ate: number, now: number): number => Math.max(0, Math.ceil((ate - now) / 1_000));

// "4:05"; nothing above ten minutes, when the end is too far off to matter.
export function controlTimeText(seconds: number): string {
  if (seconds > controlTimeShownUnderS) return '';
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, '0')}`;
}

// Ticks every second while the user controls and an end is set.
export function useControlTime(ate: number | undefined, controlling: boolean): string {
  const [now, setNow] = useState(() => Date.now());
  const running = controlling && ate !== undefined;
  useEffect(() => {
    if (!running) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 1_000);
    return () => clearInterval(timer);
  }, [running]);
  return running ? controlTimeText(secondsLeft(ate, now)) : '';
}
