// What the page says when this computer's storage fails it: each notice once per run, since a
// failing disk fails every write after the first and the user needs to hear it only once. Each
// says what happened and what to do, and stays until the user closes it.
import { storageNative } from '../native';
import { toast } from '../ui/toast';

export const storageStartText = 'Não foi possível ler nem guardar os dados da app neste computador. O que fizeres agora pode não ficar guardado.';
export const storageUnreadableText =
  'Não foi possível abrir os dados da app neste computador: a app mostra os da cópia de segurança, mas o que fizeres agora pode não ficar guardado.';
export const storageWriteText = 'Não foi possível guardar neste computador o que acabaste de fazer, e esta alteração pode perder-se.';
export const copyFailingText = 'Não foi possível guardar a cópia de segurança dos dados da app neste computador.';
export const storageRestoredText = 'Os dados da app neste computador tinham-se perdido e foram recuperados da cópia de segurança.';
export const storageDamagedText = 'Parte do que estava guardado neste computador não pôde ser lida: foi guardada à parte e o resto foi recuperado.';
export const copyRebuiltText = (aside: string) =>
  `A cópia de segurança dos dados da app neste computador estava danificada e foi feita de novo. A cópia danificada foi guardada em ${aside}.`;

// What to do, when the folder shows nothing the native side can name.
export const checkFolderText = (folder: string | null) =>
  `Verifica as permissões da pasta da app${folder ? ` (${folder})` : ''} e se há espaço livre no disco.`;

// The failure's lead, then why and what to do as the native side reads the data folder.
export async function withAdvice(lead: string): Promise<string> {
  try {
    const { folder, advice } = await storageNative.problem();
    return advice ? `${lead} ${advice.charAt(0).toUpperCase()}${advice.slice(1)}` : `${lead} ${checkFolderText(folder)}`;
  } catch {
    return `${lead} ${checkFolderText(null)}`;
  }
}

const told = new Set<string>();

// Marked as told at once, shown once the advice is known.
function tellOnce(lead: string, advised = true): Promise<void> {
  if (told.has(lead)) return Promise.resolve();
  told.add(lead);
  return advised ? withAdvice(lead).then(toast.lasting) : Promise.resolve(toast.lasting(lead));
}

// Failing at start: every later write failure is part of what was said.
function tellAtStart(lead: string): Promise<void> {
  told.add(storageWriteText);
  return tellOnce(lead);
}

// Nothing could be read or written within the time the start waits.
export const reportStorageAtStart = () => void tellAtStart(storageStartText);
// Local storage does not keep what is written, and the copy cannot be read either.
export const reportNothingReadable = () => void tellAtStart(storageStartText);
// Local storage does not keep what is written; its values are served from the copy.
export const reportUnreadable = () => void tellAtStart(storageUnreadableText);
// The copy can be neither read nor made anew, or not written: local storage works.
export const reportCopyFailing = () => void tellOnce(copyFailingText);
export const reportCopyRebuilt = (aside: string) => void tellOnce(copyRebuiltText(aside), false);

// Local storage came back empty and its copy filled it again: the engine lost what it held.
export function reportRestored(): void {
  if (told.has(storageStartText) || told.has(storageUnreadableText)) return;
  void tellOnce(storageRestoredText, false);
}

export const reportWriteFailure = () => void tellOnce(storageWriteText);

export const reportDamagedValue = () => void tellOnce(storageDamagedText, false);

// A write of the native side failed (its text says why and what to do): said unless storage
// failing was said already, and then it counts as the write failure of the run.
export function reportNativeWriteFailure(text: string): void {
  if (told.has(storageWriteText)) return;
  told.add(storageWriteText);
  toast.lasting(text);
}
