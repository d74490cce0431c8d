// The native saves under way, as the page shows them: how far each got, and a way to stop it.
export interface SaveInProgress {
  id: string;
  name: string;
  received: number;
  total: number | null; // the declared length, when the service gave one
  since: number; // Date.now() when it was first told
}

let saves: SaveInProgress[] = [];
const listeners = new Set<() => void>();

function publish(next: SaveInProgress[]): void {
  saves = next;
  for (const listener of listeners) listener();
}

export function currentSaves(): SaveInProgress[] {
  return saves;
}

export function subscribeSaves(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function showSaveProgress(save: Omit<SaveInProgress, 'since'>): void {
  const at = saves.findIndex((s) => s.id === save.id);
  if (at < 0) publish([...saves, { ...save, since: Date.now() }]);
  else publish(saves.map((s, i) => (i === at ? { ...save, since: s.since } : s)));
}

export function endSave(id: string): void {
  if (saves.some((s) => s.id === id)) publish(saves.filter((s) => s.id !== id));
}
