// Typed wrappers of the code workspace's native commands: no command name is written anywhere else.
import { Channel, invoke } from '../app/bridge';

export interface DirEntry {
  name: string;
  is_dir: boolean;
}

export interface CommandOutput {
  code: number;
  stdout: string;
  stderr: string;
  timedOut: boolean;
  cancelled: boolean;
}

export interface FetchedPage {
  status: number;
  // The redirect target as the server wrote it, or null.
  location: string | null;
  contentType: string | null;
  text: string;
}

// A part of a text file: at most `maxBytes` from the start of line `fromLine` (1-based), cut
// back to a whole character. `size` is the whole file's, `cut` says that more follows.
export interface FilePart {
  text: string;
  size: number;
  cut: boolean;
}

// How the whole read of a file too large to send at once fails (its part can still be read).
export const fileTooLargeText = 'ficheiro grande de mais para o ler inteiro';

export interface ComputerInfo {
  name: string;
  platform: string;
}

export const codeNative = {
  pickProject: (suggested: string | null) => invoke<string | null>('code_pick_project', { suggested }),
  projectApproved: (root: string) => invoke<boolean>('code_project_approved', { root }),
  forgetProject: (root: string) => invoke<null>('code_forget_project', { root }),
  // What to tell the user, once, when the approved folders' file was found damaged; else null.
  rootsNotice: () => invoke<string | null>('code_roots_notice'),
  listDir: (root: string, path: string) => invoke<DirEntry[]>('code_list_dir', { root, path }),
  readFile: (root: string, path: string) => invoke<string>('code_read_file', { root, path }),
  readFilePart: (root: string, path: string, part: { maxBytes: number; fromLine?: number }) =>
    invoke<FilePart>('code_read_file', { root, path, ...part }),
  readBytes: (root: string, path: string) => invoke<Uint8Array>('code_read_bytes', { root, path }),
  writeFile: (root: string, path: string, contents: string) => invoke<null>('code_write_file', { root, path, contents }),
  // git runs no hook unless `gitHooks` is true: only for a command the user approved.
  runCommand: (args: { root: string; command: string; runId: string; timeoutMs: number; gitHooks?: boolean }) =>
    invoke<CommandOutput>('code_run_command', args),
  cancelCommand: (runId: string) => invoke<null>('code_cancel_command', { runId }),
  browserOpen: (onMessage: Channel<string>) => invoke<string>('code_browser_open', { onMessage }),
  browserSend: (id: string, message: string) => invoke<null>('code_browser_send', { id, message }),
  browserClose: (id: string) => invoke<null>('code_browser_close', { id }),
  fetchUrl: (url: string) => invoke<FetchedPage>('code_fetch_url', { url }),
  environment: () => invoke<boolean>('code_environment', {}),
  computerInfo: () => invoke<ComputerInfo>('code_computer_info', {}),
};
