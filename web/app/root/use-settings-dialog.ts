import { useCallback, useEffect, useState } from 'react';

// The settings dialog: open at a section, by a call or Control+"," (Command on the Mac), and
// closed whenever nobody is signed in.
export function useSettingsDialog(signedIn: boolean) {
  const [open, setOpen] = useState(false);
  const [section, setSection] = useState('general');

  const openAt = useCallback((at: string = 'general') => {
    setSection(at);
    setOpen(true);
  }, []);

  useEffect(() => {
    if (!signedIn) setOpen(false);
  }, [signedIn]);

  useEffect(() => {
    if (!signedIn) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.metaKey || event.ctrlKey) || event.key !== ',') return;
      event.preventDefault();
      openAt('general');
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [signedIn, openAt]);

  return { open, section, openAt, close: () => setOpen(false) };
}
