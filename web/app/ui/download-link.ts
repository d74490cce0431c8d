// Saves a blob the way a page does: a temporary object address and a link the program clicks,
// named after the file. The desktop host answers such a download with its save dialog. The
// address is released after 30 s, long after the download has read it.
const linkLifetimeMs = 30_000;

export function downloadWithLink(blob: Blob, name: string): void {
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
