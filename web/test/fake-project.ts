// An in-memory project behind the fake bridge, for tests of the coding tools: the code_* file
// commands read and write `files` (paths relative to the root), and the shell and fetch commands
// answer what the test says.
//
//   const project = fakeProject({ 'src/a.ts': 'x', 'bin.dat': { error: 'stream did not contain valid UTF-8' } });
//   project.onCommand((command) => ({ stdout: 'saída' }));
//   project.commands → every shell command run, in order
import { installFakeBridge, type FakeBridge } from './fake-bridge';
import { fileTooLargeText, type CommandOutput, type FetchedPage, type FilePart } from '../code/native';

export const projectRoot = '/home/ana/projeto';

// `large`: a file that the whole read refuses as too large, while its parts can be read.
export type FakeFile = string | { error: string } | { large: string };

export interface FakeProject {
  bridge: FakeBridge;
  files: Map<string, FakeFile>;
  commands: string[];
  writes: [string, string][];
  onCommand(answer: (command: string, args: Record<string, unknown>) => Partial<CommandOutput> | Promise<Partial<CommandOutput>>): void;
  onFetch(answer: (url: string) => Partial<FetchedPage>): void;
}

function relative(args: Record<string, unknown>): string {
  const path = String(args.path);
  const root = String(args.root);
  if (path === root) return '.';
  return path.startsWith(`${root}/`) ? path.slice(root.length + 1) : path;
}

// The native part read: bytes from the start of a line, cut back to a whole character.
function readPart(text: string, maxBytes: number, fromLine: number): FilePart {
  const bytes = new TextEncoder().encode(text);
  let offset = 0;
  for (let skip = Math.max(1, fromLine) - 1; skip > 0; skip--) {
    const end = bytes.indexOf(10, offset);
    if (end < 0) return { text: '', size: bytes.length, cut: false };
    offset = end + 1;
  }
  const rest = bytes.subarray(offset);
  const cut = rest.length > maxBytes;
  let end = Math.min(rest.length, maxBytes);
  while (cut && end > 0 && (rest[end] & 0xc0) === 0x80) end--;
  return { text: new TextDecoder().decode(rest.subarray(0, end)), size: bytes.length, cut };
}

export function fakeProject(initial: Record<string, FakeFile> = {}): FakeProject {
  const bridge = installFakeBridge();
  const files = new Map(Object.entries(initial));
  const commands: string[] = [];
  const writes: [string, string][] = [];
  let commandAnswer: Parameters<FakeProject['onCommand']>[0] = () => ({});
  let fetchAnswer: Parameters<FakeProject['onFetch']>[0] = () => ({ status: 404 });
  const text = (args: Record<string, unknown>): string => {
    const file = files.get(relative(args));
    if (file === undefined) throw new Error('No such file or directory (os error 2)');
    if (typeof file === 'string') return file;
    if ('error' in file) throw new Error(file.error);
    return file.large;
  };
  const read = (args: Record<string, unknown>): string => {
    const file = files.get(relative(args));
    if (typeof file === 'object' && 'large' in file) throw new Error(`${fileTooLargeText} (mais de 32 MB)`);
    return text(args);
  };
  bridge
    .handle('code_read_file', (args) => (typeof args.maxBytes === 'number' ? readPart(text(args), args.maxBytes, Number(args.fromLine ?? 1)) : read(args)))
    .handle('code_read_bytes', (args) => new Uint8Array(Array.from(new TextEncoder().encode(read(args)))))
    .handle('code_write_file', (args) => {
      const path = relative(args);
      writes.push([path, String(args.contents)]);
      const file = files.get(path);
      if (typeof file === 'object' && 'error' in file) throw new Error(file.error);
      files.set(path, String(args.contents));
      return null;
    })
    .handle('code_list_dir', (args) => {
      const dir = relative(args);
      const prefix = dir === '.' ? '' : `${dir}/`;
      const names = new Map<string, boolean>();
      for (const path of files.keys()) {
        if (!path.startsWith(prefix)) continue;
        const [name, ...rest] = path.slice(prefix.length).split('/');
        names.set(name, (names.get(name) ?? false) || rest.length > 0);
      }
      if (names.size === 0) throw new Error('No such file or directory (os error 2)');
      return [...names].map(([name, is_dir]) => ({ name, is_dir }));
    })
    .handle('code_run_command', async (args) => {
      commands.push(String(args.command));
      return { code: 0, stdout: '', stderr: '', timedOut: false, cancelled: false, ...(await commandAnswer(String(args.command), args)) };
    })
    .handle('code_cancel_command', () => null)
    .handle('code_fetch_url', (args) => ({ status: 200, location: null, contentType: 'text/plain', text: '', ...fetchAnswer(String(args.url)) }));
  return {
    bridge,
    files,
    commands,
    writes,
    onCommand: (answer) => void (commandAnswer = answer),
    onFetch: (answer) => void (fetchAnswer = answer),
  };
}
