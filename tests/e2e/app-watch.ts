// The app's processes (the app and the engine's web and network processes it started) sampled
// every 100 ms: how far their memory together and the app's threads rose past the start.
import { readdirSync } from 'node:fs';
import { readProc, statFields } from './web-process';

export const rssMiB = (pid: number) => Number(/^VmRSS:\s+(\d+)/m.exec(readProc(`/proc/${pid}/status`))?.[1] ?? 0) / 1024;
export const threadCount = (pid: number) => readdirSync(`/proc/${pid}/task`).length;

// The app and the engine's processes it started (web and network).
export function appProcesses(app: number): number[] {
  const children = readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(Number)
    .filter((pid) => readProc(`/proc/${pid}/comm`).startsWith('WebKit') && Number(statFields(`/proc/${pid}/stat`)[1]) === app);
  return [app, ...children];
}

// The app's processes together and its threads, sampled every 100 ms: their peaks past the start.
export function watchApp(app: number) {
  const total = () => appProcesses(app).reduce((sum, pid) => sum + rssMiB(pid), 0);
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
      return { memoryMiB: peak.memory - start.memory, threads: peak.threads - start.threads };
    },
  };
}
