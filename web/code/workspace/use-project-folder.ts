// The folder side of a workspace: the recent folders, the folder's git branch, and opening,
// picking or forgetting a folder.
import { useEffect, useState } from 'react';
import { codeNative } from '../native';
import { forgetProject, pickProject } from '../tools/projects';
import { readBranch } from './branch';
import { isFolderBusy } from './folder-lock';
import { readRecentFolders, removeRecentFolder, touchRecentFolder, type RecentFolder } from './recents';

export const pickFailedText = 'Não foi possível abrir a pasta. Tenta novamente na aplicação desktop.';

export interface ProjectFolderOptions {
  account: string;
  folder: string | null;
  sessionId: string | null;
  onOpenProject(folder: string, forceNew: boolean): void;
  onError(text: string): void;
}

export interface ProjectFolder {
  recents: RecentFolder[];
  branch: string | null;
  open(path: string, forceNew?: boolean): void;
  pick(): Promise<void>;
  forget(path: string): void;
}

export function useProjectFolder({ account, folder, sessionId, onOpenProject, onError }: ProjectFolderOptions): ProjectFolder {
  const [recents, setRecents] = useState<RecentFolder[]>(() => readRecentFolders(account));
  const [branch, setBranch] = useState<string | null>(null);

  useEffect(() => {
    if (!folder) return;
    setRecents(touchRecentFolder(account, folder));
    setBranch(null);
    let live = true;
    void readBranch(folder).then((name) => live && setBranch(name));
    return () => {
      live = false;
    };
  }, [account, sessionId, folder]);

  const open = (path: string, forceNew = false) => {
    setRecents(touchRecentFolder(account, path));
    onOpenProject(path, forceNew);
  };

  const pick = async () => {
    try {
      const chosen = await pickProject(folder ?? undefined);
      if (chosen) open(chosen);
    } catch {
      onError(pickFailedText);
    }
  };

  // A folder a workspace works in keeps its access until the work ends.
  const forget = (path: string) => {
    setRecents(removeRecentFolder(account, path));
    if (!isFolderBusy(path)) void forgetProject(path);
  };

  return { recents, branch, open, pick, forget };
}

// Whether this computer has what coding sessions need (git); assumed until it answers.
export function useEnvironmentReady(): boolean {
  const [ready, setReady] = useState(true);
  useEffect(() => {
    codeNative.environment().then(
      (answer) => setReady(answer !== false),
      () => {},
    );
  }, []);
  return ready;
}
