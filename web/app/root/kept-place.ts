import { useEffect, useRef } from 'react';

// Where the user is (the application's path, which names the open conversation or page, and the
// settings section when that dialog is open), kept in the window's session storage: a page loaded
// again after its process was lost (the memory limit, a freeze, a crash) opens where the user
// was. Session storage does not outlive the app, so a fresh start opens as it always has.
const placeKey = 'vb-place';
// Set when the page unloads in order (a reload the app asked for, after a sign-in or a storage
// recovery): that load starts afresh, as it always has. A lost process runs no unload handler.
const leftInOrderKey = 'vb-place-left';
// When the page last went back to a kept place. A place whose own content ends the page (a reply
// that takes more memory than the limit) would otherwise reload it for ever: within a minute of
// going back, the page opens the new chat instead.
const restoredKey = 'vb-place-restored';
const restoreAgainAfterMs = 60_000;

export interface Place {
  user: string;
  path: string;
  settings: string | null;
}

function keptPlace(): Place | null {
  try {
    const place = JSON.parse(sessionStorage.getItem(placeKey) ?? 'null') as Partial<Place> | null;
    if (!place || typeof place.user !== 'string' || typeof place.path !== 'string' || !place.path.startsWith('/')) return null;
    return { user: place.user, path: place.path, settings: typeof place.settings === 'string' ? place.settings : null };
  } catch {
    return null;
  }
}

// Whether the page before this one unloaded in order; the mark is for this load alone.
function takeLeftInOrder(): boolean {
  try {
    const left = sessionStorage.getItem(leftInOrderKey) !== null;
    sessionStorage.removeItem(leftInOrderKey);
    return left;
  } catch {
    return false;
  }
}

// Whether the page may go back to a kept place now, noting that it does.
function mayRestore(): boolean {
  try {
    const last = Number(sessionStorage.getItem(restoredKey));
    if (last && Math.abs(Date.now() - last) < restoreAgainAfterMs) return false;
    sessionStorage.setItem(restoredKey, String(Date.now()));
  } catch {
    // Storage refused: nothing was kept either.
  }
  return true;
}

function keepPlace(place: Place): void {
  try {
    sessionStorage.setItem(placeKey, JSON.stringify(place));
  } catch {
    // Storage refused: a reload then opens the new chat, as a start does.
  }
}

export interface KeptPlaceOptions {
  // Signed in with the account read: only then can a path be opened.
  ready: boolean;
  user: string;
  path: string;
  settings: string | null;
  // The conversation the open chat holds. A new chat takes its conversation's path only once the
  // first reply has ended; a page lost while that reply arrives goes back to the conversation.
  conversation?: string | null;
  navigate(path: string): void;
  openSettings(section: string): void;
}

// Goes back to the kept place once the signed-in frame is ready, then keeps each place the user
// reaches. A place kept for another account is left alone.
export function useKeptPlace({ ready, user, path: shown, settings, conversation, navigate, openSettings }: KeptPlaceOptions): void {
  const path = shown === '/chat' && conversation ? `/chat/${conversation}` : shown;
  const restored = useRef(false);
  useEffect(() => {
    if (!ready || restored.current) return;
    restored.current = true;
    const place = keptPlace();
    if (takeLeftInOrder() || !place || place.user !== user || !mayRestore()) return;
    if (place.path !== path) navigate(place.path);
    if (place.settings !== null) openSettings(place.settings);
  }, [ready, user, path, navigate, openSettings]);
  useEffect(() => {
    if (ready && restored.current) keepPlace({ user, path, settings });
  }, [ready, user, path, settings]);
  useEffect(() => {
    const leftInOrder = () => {
      try {
        sessionStorage.setItem(leftInOrderKey, '1');
      } catch {
        // Storage refused: nothing was kept either.
      }
    };
    window.addEventListener('pagehide', leftInOrder);
    return () => window.removeEventListener('pagehide', leftInOrder);
  }, []);
}
