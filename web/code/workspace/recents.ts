// The recent project folders and the folders whose sessions the sidebar keeps closed; both live
// in local storage and belong to this computer.
import { folderName } from './labels';

export interface RecentFolder {
  path: string;
  name: string;
  at: number;
}

export const recentsKey = 'vebocode.recents';
export const collapsedKey = 'vebocode.projetos-recolhidos';
const recentLimit = 8;

function readList(key: string): unknown[] {
  try {
    const value = JSON.parse(localStorage.getItem(key) ?? '[]') as unknown;
    return Array.isArray(value) ? value : [];
  } catch {
    return [];
  }
}

function store(key: string, value: unknown): void {
  try {
    localStorage.setItem(key, JSON.stringify(value));
  } catch {
    // a full storage only costs the list its latest change
  }
}

export function readRecentFolders(): RecentFolder[] {
  const list: RecentFolder[] = [];
  for (const entry of readList(recentsKey)) {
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
  store(recentsKey, list);
  return list;
}

export function removeRecentFolder(path: string): RecentFolder[] {
  const list = readRecentFolders().filter((entry) => entry.path !== path);
  store(recentsKey, list);
  return list;
}

export function readCollapsedFolders(): Set<string> {
  return new Set(readList(collapsedKey).filter((entry): entry is string => typeof entry === 'string'));
}

export function storeCollapsedFolders(folders: ReadonlySet<string>): void {
  store(collapsedKey, [...folders]);
}
