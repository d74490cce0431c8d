// The sections the first screen does not draw, each a chunk of its own so that the main script
// stays small at start. They load once the page is idle, well before the user can open them.
import type { ComponentProps } from 'react';
import type { CodeWorkspaceHost as CodeWorkspaceHostType } from '../../code/workspace/CodeWorkspaceHost';
import type { LibraryPage as LibraryPageType } from '../pages/LibraryPage';
import type { ProfilePage as ProfilePageType } from '../pages/ProfilePage';
import type { SettingsDialog as SettingsDialogType } from '../settings/SettingsDialog';
import { lazyComponent } from '../ui/lazy-component';
import { whenIdle } from '../ui/when-idle';

export const CodeWorkspaceHost = lazyComponent<ComponentProps<typeof CodeWorkspaceHostType>>(() =>
  import('../../code/workspace/CodeWorkspaceHost').then((module) => module.CodeWorkspaceHost),
);

export const SettingsDialog = lazyComponent<ComponentProps<typeof SettingsDialogType>>(() =>
  import('../settings/SettingsDialog').then((module) => module.SettingsDialog),
);

export const LibraryPage = lazyComponent<ComponentProps<typeof LibraryPageType>>(() =>
  import('../pages/LibraryPage').then((module) => module.LibraryPage),
);

export const ProfilePage = lazyComponent<ComponentProps<typeof ProfilePageType>>(() =>
  import('../pages/ProfilePage').then((module) => module.ProfilePage),
);

// Fetches every section after the first frame; answers a function that cancels the wait.
export function loadSectionsWhenIdle(): () => void {
  return whenIdle(() => {
    for (const section of [CodeWorkspaceHost, SettingsDialog, LibraryPage, ProfilePage]) void section.carregar();
  });
}
