import { useCallback, useEffect, useRef, useState } from 'react';
import { useOptionalPlatform } from '../providers';

const confirmationMs = 1500;

// Copies a text through the platform adapter and confirms it for a moment; a failed copy shows
// no confirmation.
export function useCopyFeedback(): [boolean, (text: string) => void] {
  const platform = useOptionalPlatform();
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const copy = useCallback(
    (text: string) => {
      Promise.resolve()
        .then(() => (platform ? platform.copyText(text) : navigator.clipboard.writeText(text)))
        .then(
        () => {
          setCopied(true);
          clearTimeout(timer.current);
          timer.current = setTimeout(() => setCopied(false), confirmationMs);
        },
        () => {},
      );
    },
    [platform],
  );
  return [copied, copy];
}
