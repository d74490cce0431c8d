// Small helpers around project paths and texts that every coding tool uses.

const windowsRoot = /^(?:[A-Za-z]:[\\/]|\\\\|\/\/)/;
const reservedWindowsName = /^(?:con|prn|aux|nul|com[1-9]|lpt[1-9])(?:\..*)?$/i;

function normalise(path: string): string {
  const parts: string[] = [];
  for (const part of path.replace(/^\//, '').split('/')) {
    if (part === '' || part === '.') continue;
    if (part === '..') parts.pop();
    else parts.push(part);
  }
  return `/${parts.join('/')}`;
}

// "C:" or "//" in front of a Windows path (backslashes already made slashes), else "".
function windowsPrefix(path: string): string {
  if (/^[A-Za-z]:/.test(path)) return path.slice(0, 2);
  return path.startsWith('//') ? '//' : '';
}

// The root as confined paths begin: normalised, without a trailing "/", the drive or "//" kept.
function projectBase(root: string): string {
  if (!windowsRoot.test(root)) return normalise(root).replace(/\/$/, '');
  const slashed = root.replace(/\\/g, '/');
  const prefix = windowsPrefix(slashed);
  return (prefix + normalise(slashed.slice(prefix.length))).replace(/\/$/, '');
}

function inside(resolved: string, base: string, windows: boolean): boolean {
  const [r, b] = windows ? [resolved.toLowerCase(), base.toLowerCase()] : [resolved, base];
  return r === b || r.startsWith(`${b}/`);
}

function confineWindows(root: string, path: string): string {
  const slashed = path.replace(/\\/g, '/');
  const prefix = windowsPrefix(slashed);
  if (slashed.slice(prefix.length).includes(':')) throw new Error('Caminho Windows inválido.');
  if (slashed.split('/').some((part) => reservedWindowsName.test(part))) throw new Error('Caminho inválido.');
  const base = projectBase(root);
  const rootPrefix = windowsPrefix(base);
  let resolved: string;
  if (prefix !== '') resolved = prefix + normalise(slashed.slice(prefix.length));
  else if (slashed.startsWith('/')) resolved = normalise(slashed);
  else resolved = rootPrefix + normalise(`${base.slice(rootPrefix.length)}/${slashed}`);
  if (!inside(resolved, base, true)) throw new Error(`caminho fora do projeto: ${path}`);
  return resolved;
}

// The absolute path of `path` inside the project, checked lexically (the native side checks
// again with links resolved). Throws with the message that the model reads.
export function confinePath(root: string, path: string): string {
  if (path.includes('\0')) throw new Error('Caminho inválido.');
  if (windowsRoot.test(root)) return confineWindows(root, path);
  const base = projectBase(root);
  const resolved = path.startsWith('/') ? normalise(path) : normalise(`${base}/${path}`);
  if (!inside(resolved, base, false)) throw new Error(`caminho fora do projeto: ${path}`);
  return resolved;
}

// The path relative to the root of a path that confinePath gave; "." for the root itself.
export function projectRelative(root: string, resolved: string): string {
  const base = projectBase(root);
  return resolved.length <= base.length ? '.' : resolved.slice(base.length + (base.endsWith('/') ? 0 : 1));
}

export function shellQuote(text: string): string {
  return `'${text.replace(/'/g, "'\\''")}'`;
}

export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  try {
    const json = JSON.stringify(error);
    if (json !== undefined) return json;
  } catch {
    // not serialisable
  }
  return String(error);
}
