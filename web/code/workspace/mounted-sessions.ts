// Which opened sessions keep a workspace mounted. A mounted workspace polls the phone's commands
// and runs its autosave, so only those that can still do something keep one: the session in
// front, those whose agent runs, and those the phone opened that nobody has looked at since, at
// most `mountedBound` in all unless more are running. A session left idle unmounts (its autosave
// flushed) and is read again from its record when it comes back.
export const mountedBound = 4;

export interface MountedSessions {
  // In the order they were mounted, so a workspace's place in the page never moves.
  ids: readonly string[];
  // The same, least recently opened first.
  recent: readonly string[];
  // Opened for the phone and not shown since.
  held: ReadonlySet<string>;
}

export const noneMounted: MountedSessions = { ids: [], recent: [], held: new Set() };

// `id` opened: shown when `activate`, else held for the phone.
export function mountSession(mounted: MountedSessions, id: string, activate: boolean): MountedSessions {
  const held = new Set(mounted.held);
  if (activate) held.delete(id);
  else if (!mounted.ids.includes(id)) held.add(id);
  return {
    ids: mounted.ids.includes(id) ? mounted.ids : [...mounted.ids, id],
    recent: [...mounted.recent.filter((old) => old !== id), id],
    held,
  };
}

// What stays mounted with `front` shown and `running` at work; the same object when nothing goes.
export function keepMounted(mounted: MountedSessions, front: string | null, running: ReadonlySet<string>, bound = mountedBound): MountedSessions {
  const needed = (id: string) => id === front || running.has(id);
  let spare = bound - mounted.ids.filter(needed).length;
  const kept = new Set(mounted.ids.filter(needed));
  for (const id of [...mounted.recent].reverse()) {
    if (spare <= 0) break;
    if (kept.has(id) || !mounted.held.has(id)) continue;
    kept.add(id);
    spare--;
  }
  if (kept.size === mounted.ids.length) return mounted;
  return {
    ids: mounted.ids.filter((id) => kept.has(id)),
    recent: mounted.recent.filter((id) => kept.has(id)),
    held: new Set([...mounted.held].filter((id) => kept.has(id))),
  };
}
