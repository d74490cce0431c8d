import { insideDesktop, listen } from '../bridge';
import { toast } from '../ui/toast';

export const downloadFailedEvent = 'vebo://download-failed';

// A download saved through the desktop's save dialog is written by the engine after the page
// let go of it; when that write fails, the native side says why and the page shows it.
export function sayFailedDownloads(): void {
  if (!insideDesktop()) return;
  listen<unknown>(downloadFailedEvent, (text) => {
    if (typeof text === 'string' && text !== '') toast.error(text);
  }).catch(() => {});
}
