export type NoticeTone = 'error' | 'info';

export interface Notice {
  id: number;
  message: string;
  tone: NoticeTone;
}

const lifetimeMs: Record<NoticeTone, number> = { error: 6000, info: 3500 };

let notices: Notice[] = [];
let nextId = 1;
const listeners = new Set<(list: Notice[]) => void>();

function publish(list: Notice[]): void {
  notices = list;
  for (const listener of listeners) listener(notices);
}

// A lasting notice stays until the user closes it.
function add(message: string, tone: NoticeTone, lasting = false): void {
  const id = nextId++;
  publish([...notices, { id, message, tone }]);
  if (!lasting) setTimeout(() => dismissNotice(id), lifetimeMs[tone]);
}

export function dismissNotice(id: number): void {
  if (notices.some((n) => n.id === id)) publish(notices.filter((n) => n.id !== id));
}

export function currentNotices(): Notice[] {
  return notices;
}

export function subscribeNotices(listener: (list: Notice[]) => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

// Global notices, shown by the one `Toasts` region of the page.
export const toast = {
  error: (message: string) => add(message, 'error'),
  info: (message: string) => add(message, 'info'),
  // For what the user must act on (storage failing them): it waits to be read and closed.
  lasting: (message: string) => add(message, 'error', true),
};

// Runs an optimistic change's request; when it fails, undoes the change and says so.
export async function withRollback(undo: () => void, action: () => Promise<unknown>, failureText: string): Promise<void> {
  try {
    await action();
  } catch (error) {
    undo();
    toast.error(failureText);
    console.error(`[toast] ${failureText}`, error);
  }
}
