// The recent project folders and the folders whose sessions the sidebar keeps closed: both live
// in local storage, kept per account, since they name the account's work (the registration of
// this computer sends the recent folders to the service).
import { keepJson, keepValue, readKept, readKeptList } from '../../app/storage/kept-values';
import { folderName } from './labels';

export interface RecentFolder {
  path: string;
  name: string;
  at: number;
}

// The keys the lists had before they were kept per account, which the account's key extends.
const recentsUnowned = 'vebocode.recents';
const collapsedUnowned = 'vebocode.projetos-recolhidos';
export const recentsKey = (account: string) => `${recentsUnowned}.${account}`;
export const collapsedKey = (account: string) => `${collapsedUnowned}.${account}`;
const recentLimit = 8;

// The lists stored before they were kept per account go to the first account that signs in,
// unless it has lists of its own.
export function adoptUnownedFolders(account: string): void {
  for (const [unowned, owned] of [
    [recentsUnowned, recentsKey(account)],
    [collapsedUnowned, collapsedKey(account)],
  ]) {
    const text = readKept(unowned);
    if (text === null) continue;
    if (readKept(owned) === null && !keepValue(owned, text)) continue;
    keepValue(unowned, null);
  }
}

export function readRecentFolders(account: string): RecentFolder[] {
  const list: RecentFolder[] = [];
  for (const entry of readKeptList(recentsKey(account))) {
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

export function touchRecentFolder(account: string, path: string, now = Date.now()): RecentFolder[] {
  const list = [{ path, name: folderName(path), at: now }, ...readRecentFolders(account).filter((entry) => entry.path !== path)].slice(0, recentLimit);
  keepJson(recentsKey(account), list);
  return list;
}

export function removeRecentFolder(account: string, path: string): RecentFolder[] {
  const list = readRecentFolders(account).filter((entry) => entry.path !== path);
  keepJson(recentsKey(account), list);
  return list;
}

export function readCollapsedFolders(account: string): Set<string> {
  return new Set(readKeptList(collapsedKey(account)).filter((entry): entry is string => typeof entry === 'string'));
}

export function storeCollapsedFolders(account: string, folders: ReadonlySet<string>): void {
  keepJson(collapsedKey(account), [...folders]);
}
