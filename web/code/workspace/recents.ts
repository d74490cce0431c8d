// The recent project folders and the folders whose sessions the sidebar keeps closed; both live
// in local storage and belong to this computer.
import { keepJson, readKeptList } from '../../app/storage/kept-values';
import { folderName } from './labels';

export interface RecentFolder {
  path: string;
  name: string;
  at: number;
}

export const recentsKey = 'vebocode.recents';
export const collapsedKey = 'vebocode.projetos-recolhidos';
const recentLimit = 8;


export function readRecentFolders(): RecentFolder[] {
  const list: RecentFolder[] = [];
  for (const entry of readKeptList(recentsKey)) {
    if (!entry || typeof entry !== 'object') continue;
    const { path, name, at } = entry as Record<string, unknown>;
    if (typeof path !== 'string' || path.trim() === '') continue;
    list.push({
      path,
      name: typeof name === 'string' && name.trim() !== '' ? name : folderName(path),
      at: typeof at === 'number' && Number.isFinite(at) ? at : 0,
    });
  }
  return list;
}

export function touchRecentFolder(path: string, now = Date.now()): RecentFolder[] {
  const list = [{ path, name: folderName(path), at: now }, ...readRecentFolders().filter((entry) => entry.path !== path)].slice(0, recentLimit);
  keepJson(recentsKey, list);
  return list;
}

export function removeRecentFolder(path: string): RecentFolder[] {
  const list = readRecentFolders().filter((entry) => entry.path !== path);
  keepJson(recentsKey, list);
  return list;
}

export function readCollapsedFolders(): Set<string> {
  return new Set(readKeptList(collapsedKey).filter((entry): entry is string => typeof entry === 'string'));
}

export function storeCollapsedFolders(folders: ReadonlySet<string>): void {
  keepJson(collapsedKey, [...folders]);
}
