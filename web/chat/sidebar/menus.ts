import { useCallback, useEffect, useRef, useState, type CSSProperties } from 'react';

const conversationMenu = { width: 168, height: 190 };

// The conversation menu hangs under its button, or above it when it would pass the window's foot.
export function conversationMenuPosition(
  button: { left: number; top: number; bottom: number },
  viewport: { width: number; height: number },
): CSSProperties {
  const left = Math.min(button.left, viewport.width - conversationMenu.width - 8);
  if (button.bottom + conversationMenu.height > viewport.height - 8) {
    return { left, bottom: viewport.height - button.top + 6 };
  }
  return { left, top: button.bottom + 6 };
}

export function groupMenuPosition(
  button: { left: number; bottom: number },
  viewport: { width: number; height: number },
): CSSProperties {
  return { top: Math.min(button.bottom + 6, viewport.height - 200), left: Math.min(button.left, viewport.width - 176) };
}

const armedForMs = 3000;

// A destructive entry that wants a second press within three seconds.
export function useArmed(): { armed: string | null; arm(id: string): void; disarm(): void } {
  const [armed, setArmed] = useState<string | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const disarm = useCallback(() => {
    clearTimeout(timer.current);
    setArmed(null);
  }, []);
  const arm = useCallback((id: string) => {
    clearTimeout(timer.current);
    setArmed(id);
    timer.current = setTimeout(() => setArmed(null), armedForMs);
  }, []);
  useEffect(() => () => clearTimeout(timer.current), []);
  return { armed, arm, disarm };
}
