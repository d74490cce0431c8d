// An account's coding sessions on this computer: a list of entries kept in local storage (and its
// copy), newest first, each session's record under its own key. Each record's head also names its
// session, so a list that was lost or cannot be read is made again from the records.
import { keepJson, keepValue, readKept, readKeptJson, setAside } from '../../app/storage/kept-values';
import { folderName } from './labels';
import { readRecentFolders } from './recents';
import { parseSavedSession, receiptsKey, sessionKey, sessionKeyPrefix } from './saved-session';
import { describeSession, removeSavedSession, savedSessionHeads, type SessionHead } from './session-store';
import type { SessionEntry } from './views/ProjectSidebar';

export const sessionListPrefix = 'vebocode.workspace.';
export const sessionListLimit = 200;

export function sessionListKey(account: string): string {
  return `${sessionListPrefix}${account}`;
}

function entryOf(entry: unknown): SessionEntry | null {
  if (!entry || typeof entry !== 'object') return null;
  const { id, cwd, title, at } = entry as Record<string, unknown>;
  if (typeof id !== 'string' || typeof cwd !== 'string') return null;
  return { id, cwd, title: typeof title === 'string' ? title : '', at: typeof at === 'number' ? at : 0 };
}

const describeRecords = (account: string, list: readonly SessionEntry[]) => {
  for (const entry of list) describeSession(sessionKey(account, entry.id), { cwd: entry.cwd, title: entry.title });
};

// The stored list; empty when there was none or it could not be read (then set aside). Either
// way the records may name sessions it lacks: see `recordCatchUp`.
export function readSessionList(account: string): SessionEntry[] {
  const key = sessionListKey(account);
  const read = readKeptJson(key);
  if (read.state !== 'read') return [];
  if (!Array.isArray(read.value)) {
    // JSON that is no list is kept aside like text that does not parse.
    setAside(key, readKept(key) ?? '');
    return [];
  }
  const list = read.value.flatMap((entry) => entryOf(entry) ?? []).slice(0, sessionListLimit);
  describeRecords(account, list);
  return list;
}

// The sessions the records' heads name, newest first; heads that do not name a folder are left out.
export function sessionsOfHeads(account: string, heads: readonly SessionHead[]): SessionEntry[] {
  const prefix = sessionKey(account, '');
  return heads
    .flatMap(({ key, head }) => {
      if (typeof head.cwd !== 'string' || head.cwd === '') return [];
      const title = typeof head.title === 'string' && head.title !== '' ? head.title : folderName(head.cwd);
      return [{ id: key.slice(prefix.length), cwd: head.cwd, title, at: typeof head.at === 'number' ? head.at : 0 }];
    })
    .sort((a, b) => b.at - a.at);
}

// What the records know that `list` does not: the sessions it lacks, and the titles saved with a
// record after the list's own entry was last stored (a retitle the engine had not yet written to
// disk when the app was killed, while the record's transaction had completed).
export async function recordCatchUp(account: string, list: readonly SessionEntry[]): Promise<{ missing: SessionEntry[]; titles: Map<string, string> }> {
  const listed = new Map(list.map((entry) => [entry.id, entry]));
  const found = sessionsOfHeads(account, await savedSessionHeads(sessionKey(account, '')));
  const titles = new Map<string, string>();
  for (const entry of found) {
    const known = listed.get(entry.id);
    if (known && entry.at > known.at && entry.title !== known.title && entry.title !== folderName(entry.cwd)) titles.set(entry.id, entry.title);
  }
  return { missing: found.filter((entry) => !listed.has(entry.id)), titles };
}

// Stores the list; entries past the limit lose their records too, so that storage is not filled
// by sessions nobody can reach any more. False when storage refused the list.
export function storeSessionList(account: string, list: readonly SessionEntry[]): boolean {
  for (const gone of list.slice(sessionListLimit)) {
    removeSavedSession(sessionKey(account, gone.id));
    keepValue(receiptsKey(account, gone.id), null);
  }
  const kept = list.slice(0, sessionListLimit);
  describeRecords(account, kept);
  return keepJson(sessionListKey(account), kept);
}

export function newSessionEntry(cwd: string, id: string = crypto.randomUUID(), now = Date.now()): SessionEntry {
  return { id, cwd, title: folderName(cwd), at: now };
}

// Moves the conversations of the former per-folder records into sessions of this account. The
// folder records are removed once moved, so another account never takes them over. They move as
// they are, inside local storage, where the session's first load finds them and takes them over.
export function migrateFolderRecords(account: string): SessionEntry[] {
  const added: SessionEntry[] = [];
  for (const recent of readRecentFolders(account)) {
    const folderKey = `${sessionKeyPrefix}${recent.path}`;
    const text = localStorage.getItem(folderKey);
    const record = parseSavedSession(text);
    if (text === null || !record || record.messages.length === 0) continue;
    const entry: SessionEntry = { id: crypto.randomUUID(), cwd: recent.path, title: recent.name, at: record.at };
    // Removed first, so a large record never needs room for two copies.
    keepValue(folderKey, null);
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
