// The project folders that the user approved, and the undo of a change.
import { toast } from '../../app/ui/toast';
import { codeNative } from '../native';

export const accessMessage =
  'O Vebo Code não tem acesso a esta pasta. Para proteger o teu computador, só trabalha em pastas que escolheste no seletor — escolhe-a de novo para continuar.';
export const changedMeanwhileText = 'O ficheiro foi alterado entretanto. Revê as diferenças antes de desfazer.';

export async function pickProject(folder?: string): Promise<string | null> {
  return codeNative.pickProject(folder ?? null);
}

export async function isProjectApproved(folder: string): Promise<boolean> {
  try {
    return (await codeNative.projectApproved(folder)) === true;
  } catch {
    return false;
  }
}

// True when the folder is approved, if need be after the user picked it again.
export async function ensureProjectAccess(folder: string): Promise<boolean> {
  if (await isProjectApproved(folder)) return true;
  try {
    if ((await pickProject(folder)) === null) return false;
  } catch {
    return false;
  }
  return isProjectApproved(folder);
}

// Says once, at start, that the approved folders' file was damaged and where its copy is kept.
export async function tellDamagedProjectFolders(): Promise<void> {
  try {
    const notice = await codeNative.rootsNotice();
    if (typeof notice === 'string' && notice !== '') toast.error(notice);
  } catch {
    // outside the desktop there is no such file
  }
}

export async function forgetProject(folder: string): Promise<void> {
  await codeNative.forgetProject(folder).catch(() => {});
}

// Writes the text before back, only while the file still holds the text after the change.
export async function revertChange(root: string, path: string, before: string, after: string): Promise<void> {
  const current = await codeNative.readFile(root, path);
  if (current !== after) throw new Error(changedMeanwhileText);
  await codeNative.writeFile(root, path, before);
}
