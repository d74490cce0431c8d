import { useEffect, useRef } from 'react';
import { listen } from '../bridge';
import { desktopNative } from '../native';

export const deepLinkEvent = 'deep-link://new-url';

function urlList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];
}

// Links from the deep-link plugin: new ones as they come, then those the app was started with.
// None is handed on after unmount.
export function useDeepLinks(onLink: (link: string) => void): void {
  const handler = useRef(onLink);
  handler.current = onLink;
  useEffect(() => {
    let mounted = true;
    let unlisten: (() => void) | undefined;
    const hand = (urls: unknown) => {
      for (const url of urlList(urls)) if (mounted) handler.current(url);
    };
    listen(deepLinkEvent, hand)
      .then(
        (stop) => {
          if (mounted) unlisten = stop;
          else stop();
        },
        () => {},
      )
      .then(() => (mounted ? desktopNative.currentDeepLinks() : null))
      .then(hand, () => {});
    return () => {
      mounted = false;
      unlisten?.();
    };
  }, []);
}
