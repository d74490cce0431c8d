// Saving a file of the service, made by the native side: it asks where, fetches the file with the
// session's credential and writes it to disk as it arrives, so that a file of gigabytes never
// passes through the page (whose web process the engine ends past its memory limit).
import { filePath } from '../api-transport';
import { invoke } from '../bridge';
import { clientHeaderValue } from './client-header';
import { errorReply } from './service-get';

type ServiceSaveReply = { saved: boolean } | { status: number; body: string; contentType: string };

export const serviceSaveNative = {
  save: (args: { path: string; name: string; client: string }) => invoke<ServiceSaveReply>('service_save', args),
};

// Saves file `fileId` under a name the user picks, starting from `name`. Null once saved or when
// the user cancels; the service's error reply when it refused the file. Rejects with the native
// side's text when the transfer or the write fails (nothing is then left at the destination).
export async function saveServiceFile(fileId: string, name: string): Promise<Response | null> {
  const reply = await serviceSaveNative.save({ path: filePath(fileId), name, client: clientHeaderValue });
  return 'saved' in reply ? null : errorReply(reply);
}
