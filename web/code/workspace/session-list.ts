// An account's coding sessions on this computer: a list of entries in local storage, newest
// first, each session's record under its own key.
import { folderName } from './labels';
import { readRecentFolders } from './recents';
import { parseSavedSession, receiptsKey, sessionKey, sessionKeyPrefix } from './saved-session';
import { removeSavedSession } from './session-store';
import type { SessionEntry } from './views/ProjectSidebar';

export const sessionListPrefix = 'vebocode.workspace.';
export const sessionListLimit = 200;

export function sessionListKey(account: string): string {
  return `${sessionListPrefix}${account}`;
}

export function readSessionList(account: string): SessionEntry[] {
  try {
    const list = JSON.parse(localStorage.getItem(sessionListKey(account)) ?? '[]') as unknown;
    if (!Array.isArray(list)) return [];
    return list
      .filter((entry): entry is Record<string, unknown> => !!entry && typeof entry === 'object' && typeof entry.id === 'string' && typeof entry.cwd === 'string')
      .slice(0, sessionListLimit)
      .map((entry) => ({
        id: entry.id as string,
        cwd: entry.cwd as string,
        title: typeof entry.title === 'string' ? entry.title : '',
        at: typeof entry.at === 'number' ? entry.at : 0,
      }));
  } catch {
    return [];
  }
}

// Stores the list; entries past the limit lose their records too, so that storage is not filled
// by sessions nobody can reach any more. False when storage refused the list.
export function storeSessionList(account: string, list: readonly SessionEntry[]): boolean {
  for (const gone of list.slice(sessionListLimit)) {
    removeSavedSession(sessionKey(account, gone.id));
    localStorage.removeItem(receiptsKey(account, gone.id));
  }
  try {
    localStorage.setItem(sessionListKey(account), JSON.stringify(list.slice(0, sessionListLimit)));
    return true;
  } catch {
    return false;
  }
}

export function newSessionEntry(cwd: string, id: string = crypto.randomUUID(), now = Date.now()): SessionEntry {
  return { id, cwd, title: folderName(cwd), at: now };
}

// Moves the conversations of the former per-folder records into sessions of this account. The
// folder records are removed once moved, so another account never takes them over. They move as
// they are, inside local storage, where the session's first load finds them and takes them over.
export function migrateFolderRecords(account: string): SessionEntry[] {
  const added: SessionEntry[] = [];
  for (const recent of readRecentFolders()) {
    const folderKey = `${sessionKeyPrefix}${recent.path}`;
    const text = localStorage.getItem(folderKey);
    const record = parseSavedSession(text);
    if (text === null || !record || record.messages.length === 0) continue;
    const entry: SessionEntry = { id: crypto.randomUUID(), cwd: recent.path, title: recent.name, at: record.at };
    // Removed first, so a large record never needs room for two copies.
    localStorage.removeItem(folderKey);
    try {
      localStorage.setItem(sessionKey(account, entry.id), text);
    } catch {
      localStorage.setItem(folderKey, text);
      continue;
    }
    added.push(entry);
  }
  if (added.length > 0) storeSessionList(account, added);
  return added;
}
