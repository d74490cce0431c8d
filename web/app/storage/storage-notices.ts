// What the page says when this computer's storage fails it: each notice once per run, since a
// failing disk fails every write after the first and the user needs to hear it only once.
import { toast } from '../ui/toast';

export const storageStartText =
  'Não foi possível ler nem guardar os dados da app neste computador (o disco pode estar cheio ou a pasta da app só de leitura). O que fizeres agora pode não ficar guardado.';
export const storageWriteText = 'Não foi possível guardar neste computador o que acabaste de fazer. A app continua a funcionar, mas esta alteração pode perder-se.';
export const storageRestoredText = 'Os dados da app neste computador não puderam ser lidos e foram recuperados.';
export const storageDamagedText = 'Parte do que estava guardado neste computador não pôde ser lida: foi guardada à parte e o resto foi recuperado.';

const told = new Set<string>();

function tellOnce(text: string): void {
  if (told.has(text)) return;
  told.add(text);
  toast.error(text);
}

// Storage could not be read or written when the app started; later write failures are part of it.
export function reportStorageAtStart(): void {
  told.add(storageWriteText);
  tellOnce(storageStartText);
}

// Local storage came back empty and its copy filled it again: the engine lost what it held.
export function reportRestored(): void {
  if (told.has(storageStartText) || told.has(storageRestoredText)) return;
  told.add(storageRestoredText);
  toast.error(storageRestoredText);
}

export function reportWriteFailure(): void {
  tellOnce(storageWriteText);
}

export function reportDamagedValue(): void {
  tellOnce(storageDamagedText);
}
