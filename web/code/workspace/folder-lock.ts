// One agent request per project folder across every workspace of the page. Folders are compared
// as the picker gave them; the set lives as long as the page.
const busyFolders = new Set<string>();

export function isFolderBusy(folder: string): boolean {
  return busyFolders.has(folder);
}

export function claimFolder(folder: string): boolean {
  if (busyFolders.has(folder)) return false;
  busyFolders.add(folder);
  return true;
}

export function releaseFolder(folder: string): void {
  busyFolders.delete(folder);
}
