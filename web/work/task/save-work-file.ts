// Saves a file of a work task. On the desktop the platform's save dialog takes it; elsewhere a
// temporary link named after the file, whose address is released after 30 s.
import type { PlatformAdapter } from '../../app/providers';

const linkLifetimeMs = 30_000;

export async function saveWorkFile(blob: Blob, name: string, platform: PlatformAdapter | null): Promise<void> {
  if (platform?.saveBlob) {
    await platform.saveBlob(blob, name);
    return;
  }
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.rel = 'noopener';
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), linkLifetimeMs);
}
