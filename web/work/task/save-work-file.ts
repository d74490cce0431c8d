// Saves a file of a work task. On the desktop the platform's save dialog takes it; elsewhere a
// temporary link named after the file.
import type { PlatformAdapter } from '../../app/providers';
import { downloadWithLink } from '../../app/ui/download-link';

export async function saveWorkFile(blob: Blob, name: string, platform: PlatformAdapter | null): Promise<void> {
  if (platform?.saveBlob) {
    await platform.saveBlob(blob, name);
    return;
  }
  downloadWithLink(blob, name);
}
