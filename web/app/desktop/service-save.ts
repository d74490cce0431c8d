// Saving a file of the service, made by the native side: it asks where, fetches the file with the
// session's credential and writes it to disk as it arrives, so that a file of gigabytes never
// passes through the page (whose web process the engine ends past its memory limit). While it
// runs, the page is told how far it got and may stop it.
import { filePath } from '../api-transport';
import { Channel, invoke } from '../bridge';
import { clientHeaderValue } from './client-header';
import { endSave, showSaveProgress } from './saves-in-progress';
import { errorReply } from './service-get';

type ServiceSaveReply = { saved: boolean } | { status: number; body: string; contentType: string };
export type SaveProgress = { received: number; total: number | null };

export const serviceSaveNative = {
  save: (args: { path: string; name: string; client: string; saveId: string; onProgress: Channel<SaveProgress> }) =>
    invoke<ServiceSaveReply>('service_save', args),
  stop: (saveId: string) => invoke<null>('service_save_stop', { saveId }),
};

// Told instead of the general failure when the disk filled; the native side words it.
export const noSpaceText = 'Não foi possível guardar o ficheiro: o disco está cheio. Liberta espaço no disco e tenta novamente.';

let nextSave = 1;

// Saves the service's file at `path` (a chat's file or a task's) under a name the user picks,
// starting from `name`. Null once saved, or when the user cancels the dialog or stops the save;
// the service's error reply when it refused the file. Rejects with the native side's text when
// the transfer or the write fails (nothing is then left at the destination).
export async function saveServicePath(path: string, name: string): Promise<Response | null> {
  const saveId = `save-${Date.now()}-${nextSave++}`;
  const onProgress = new Channel<SaveProgress>((progress) => showSaveProgress({ id: saveId, name, ...progress }));
  try {
    const reply = await serviceSaveNative.save({ path, name, client: clientHeaderValue, saveId, onProgress });
    return 'saved' in reply ? null : errorReply(reply);
  } finally {
    onProgress.close();
    endSave(saveId);
  }
}

export function saveServiceFile(fileId: string, name: string): Promise<Response | null> {
  return saveServicePath(filePath(fileId), name);
}

export function stopServiceSave(saveId: string): void {
  serviceSaveNative.stop(saveId).catch(() => {});
}
