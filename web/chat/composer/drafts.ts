// Unsent composer text, one entry per account and conversation ("nova" for one not yet created),
// so that the next account to sign in on this computer neither sees nor sends it.
import { keepAfterPause, keepAtOnce, keepWaitingNow, readKeptOrWaiting } from '../../app/storage/kept-after-pause';
import { keepValue, readKept } from '../../app/storage/kept-values';

const prefix = 'vb-draft-';

// The key a chat screen gives its composer: the account, then the conversation.
export function draftKeyOf(account: string, conversationId: string | null): string {
  return `${account}/${conversationId ?? 'nova'}`;
}

export function readDraft(key: string): string | null {
  return readKeptOrWaiting(prefix + key);
}

// An empty text removes the entry. Storage that refuses it is told once; the text stays in the box.
export function writeDraft(key: string, text: string): void {
  keepAtOnce(prefix + key, text || null);
}

// While the user types: stored once the typing pauses (or the window is left).
export function writeDraftSoon(key: string, text: string): void {
  keepAfterPause(prefix + key, text || null);
}

export function storeWaitingDraft(key: string): void {
  keepWaitingNow(prefix + key);
}

// Drafts stored before they were kept per account (their key names no account) go to the first
// account that signs in, unless it has a draft of its own for that conversation.
export function adoptUnownedDrafts(account: string): void {
  const unowned: string[] = [];
  for (let k = 0; k < localStorage.length; k++) {
    const key = localStorage.key(k);
    if (key?.startsWith(prefix) && !key.includes('/', prefix.length)) unowned.push(key);
  }
  for (const key of unowned) {
    const text = readKept(key);
    const owned = prefix + draftKeyOf(account, key.slice(prefix.length));
    if (text && readKept(owned) === null && !keepValue(owned, text)) continue;
    keepValue(key, null);
  }
}
