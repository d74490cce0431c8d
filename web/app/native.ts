// Typed wrappers of the native commands the base uses (the credential, the desktop plugins and the
// updater): no command name of these is written anywhere else.
import { Channel, invoke, windowLabel } from './bridge';

export type WindowAction = 'minimize' | 'toggle_maximize' | 'close' | 'start_dragging';

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  // Where a bare `defaultPath` starts: the downloads folder unless "documents".
  folder?: 'documents' | 'downloads';
  filters?: { name: string; extensions: string[] }[];
}

export interface UpdateFound {
  rid: number;
  version: string;
  currentVersion: string;
  date?: string | null;
  body?: string | null;
}

export const tokenNative = {
  get: () => invoke<unknown>('token_get'),
  set: (token: string) => invoke<null>('token_set', { token }),
  clear: () => invoke<null>('token_clear'),
};

// Sent while the credential's read waits for the user to unlock the system keyring.
export const keyringLockedEvent = 'vebo://keyring-locked';

export interface StorageProblem {
  // The application-data folder, where the engine keeps the page's storage.
  folder: string;
  // What the folder shows wrong and what to do, or null when nothing is seen.
  advice: string | null;
}

export const storageNative = {
  problem: () => invoke<StorageProblem>('storage_problem'),
  // Where the database's damaged files went; null when the engine held none.
  setAsideDatabase: (name: string) => invoke<string | null>('storage_set_aside_database', { name }),
};

export const desktopNative = {
  // The path the user chose, or null when they cancelled.
  saveDialog: (options: SaveDialogOptions) => invoke<string | null>('plugin:dialog|save', { options }),
  writeFile: (path: string, data: Uint8Array) => invoke<null>('plugin:fs|write_file', { path, data }),
  openUrl: (url: string) => invoke<null>('plugin:opener|open_url', { url }),
  setAppTheme: (theme: 'light' | 'dark' | null) => invoke<null>('plugin:app|set_app_theme', { theme }),
  syncWindowChrome: () => invoke<null>('sync_window_chrome'),
  // The link the program was started with, if any.
  currentDeepLinks: () => invoke<unknown>('plugin:deep-link|get_current'),
};

export const windowNative = {
  act: (action: WindowAction) => invoke<null>(`plugin:window|${action}`, { label: windowLabel }),
  isFullscreen: () => invoke<unknown>('plugin:window|is_fullscreen', { label: windowLabel }),
};

export const updaterNative = {
  check: (timeout: number, headers: [string, string][]) => invoke<UpdateFound | null>('plugin:updater|check', { timeout, headers }),
  downloadAndInstall: <E,>(rid: number, onEvent: Channel<E>) => invoke<null>('plugin:updater|download_and_install', { rid, onEvent }),
  restart: () => invoke<null>('plugin:process|restart'),
};
