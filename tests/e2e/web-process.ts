// The app's web processes as /proc shows them: which they are, their threads' CPU time by
// thread name, and their memory.
import { readdirSync, readFileSync } from 'node:fs';
import type { AppSession } from './harness';

/** A /proc file's text, or '' when the process is gone. */
export const readProc = (path: string) => {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return '';
  }
};
// The fields of /proc/<pid>/stat after the command name.
export const statFields = (path: string) => {
  const stat = readProc(path);
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
};

/** The web processes the app started (one for its main view). */
export function webProcesses(parent: number): number[] {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(Number)
    .filter((pid) => readProc(`/proc/${pid}/comm`).startsWith('WebKitWebProces') && Number(statFields(`/proc/${pid}/stat`)[1]) === parent);
}

/** CPU ticks of each thread of a process, by thread name. */
export function threadTicks(pid: number): Map<string, number> {
  const ticks = new Map<string, number>();
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    const name = readProc(`/proc/${pid}/task/${tid}/comm`).trim();
    const fields = statFields(`/proc/${pid}/task/${tid}/stat`);
    ticks.set(name, (ticks.get(name) ?? 0) + Number(fields[11]) + Number(fields[12]));
  }
  return ticks;
}

const rssMiB = (pid: number) => Number(/^VmRSS:\s+(\d+)/m.exec(readProc(`/proc/${pid}/status`))?.[1] ?? 0) / 1024;
const threadCount = (pid: number) => readdirSync(`/proc/${pid}/task`).length;

/** The app and the engine's processes it started (web and network). */
export function appProcesses(app: number): number[] {
  const children = readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(Number)
    .filter((pid) => readProc(`/proc/${pid}/comm`).startsWith('WebKit') && Number(statFields(`/proc/${pid}/stat`)[1]) === app);
  return [app, ...children];
}

/** The app's processes' resident memory together and its threads, sampled every 100 ms: their
 *  peaks past the start, and each process's own peak growth by its name. */
export function watchApp(app: number) {
  const name = (pid: number) => (pid === app ? 'app' : readProc(`/proc/${pid}/comm`).trim());
  const startOf = new Map<number, number>();
  const peakOf = new Map<string, number>();
  const total = () => {
    let sum = 0;
    for (const pid of appProcesses(app)) {
      const rss = rssMiB(pid);
      if (!startOf.has(pid)) startOf.set(pid, rss);
      const key = name(pid);
      peakOf.set(key, Math.max(peakOf.get(key) ?? 0, rss - (startOf.get(pid) ?? rss)));
      sum += rss;
    }
    return sum;
  };
  const start = { memory: total(), threads: threadCount(app) };
  const peak = { ...start };
  const sample = () => {
    peak.memory = Math.max(peak.memory, total());
    peak.threads = Math.max(peak.threads, threadCount(app));
  };
  const timer = setInterval(sample, 100);
  return {
    start,
    peaks() {
      clearInterval(timer);
      sample();
      const byProcess = Object.fromEntries([...peakOf].map(([key, growth]) => [key, Math.round(growth)]));
      return { memoryMiB: peak.memory - start.memory, threads: peak.threads - start.threads, byProcess };
    },
  };
}

/** The proportional set size of a process, in MiB. */
export const pssMiB = (pid: number) => Number(/^Pss:\s+(\d+)/m.exec(readProc(`/proc/${pid}/smaps_rollup`))?.[1] ?? 0) / 1024;

/** Where a process's PSS sits, in MiB: the heap and the anonymous mappings (split into
 *  writable and executable, which is compiled code), shared memory (memfd, /dev/shm, the GPU),
 *  and mapped files. */
export function pssByKind(pid: number): Record<string, number> {
  const kinds: Record<string, number> = { anonymous: 0, 'anonymous executable': 0, heap: 0, shared: 0, files: 0, other: 0 };
  let kind = 'other';
  for (const line of readProc(`/proc/${pid}/smaps`).split('\n')) {
    const mapping = /^[0-9a-f]+-[0-9a-f]+ (\S{4}) \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (mapping) {
      const [, perms, name] = mapping;
      if (name === '') kind = perms.includes('x') ? 'anonymous executable' : 'anonymous';
      else if (name === '[heap]') kind = 'heap';
      else if (/^\/memfd:|^\/dev\/(shm|dri)\/|^\/SYSV|\(deleted\)$/.test(name)) kind = 'shared';
      else if (name.startsWith('/')) kind = 'files';
      else kind = 'other';
      continue;
    }
    const pss = /^Pss:\s+(\d+)/.exec(line);
    if (pss) kinds[kind] += Number(pss[1]) / 1024;
  }
  return kinds;
}

/**
 * Makes the page hold 600 MB (written, so every page of it is committed), taken after this script
 * has answered: past a lowered memory limit, the app ends the process within a second of the line.
 */
export const swellPage = (app: AppSession) =>
  app.browser.execute(() => {
    setTimeout(() => {
      const held: Uint8Array[] = [];
      for (let i = 0; i < 12; i++) held.push(new Uint8Array(50_000_000).fill(i + 1));
      (window as unknown as { held: Uint8Array[] }).held = held;
    }, 300);
  });

/** Whether `pid` is alive and not a zombie waiting to be reaped. */
export const running = (pid: number) => !['', 'Z'].includes(statFields(`/proc/${pid}/stat`)[0] ?? '');

/** Every living process below `root` (zombies left out), as /proc shows them now. */
export function descendants(root: number): number[] {
  const children = new Map<number, number[]>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const [state, ppid] = statFields(`/proc/${name}/stat`);
    if (state === undefined || state === 'Z') continue;
    children.set(Number(ppid), [...(children.get(Number(ppid)) ?? []), Number(name)]);
  }
  const found: number[] = [];
  for (let queue = [root]; queue.length > 0; ) {
    const next = children.get(queue.shift()!) ?? [];
    found.push(...next);
    queue.push(...next);
  }
  return found;
}
