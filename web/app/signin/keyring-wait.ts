// While the start reads the session credential: a line under the logo once the read waits on the
// system keyring (the native side says when the keyring is locked and asks for its password; a
// read slower than `slowMs` is said too, so a keyring that hangs never leaves only the logo).
import { listen } from '../bridge';
import { keyringLockedEvent } from '../native';

export const keyringLockedText =
  'A app está à espera que desbloqueies o porta-chaves do sistema para abrir a tua sessão. Se uma janela te pedir a palavra-passe, escreve-a lá.';
export const keyringSlowText = 'A app está à espera do porta-chaves do sistema para abrir a tua sessão…';

// Calls `show` with the line to show; answers the function that stops watching. Listens before
// the caller asks for the credential, so the native side's word cannot come first.
export function watchKeyringWait(show: (line: string) => void, slowMs = 2000): () => void {
  let locked = false;
  let stopped = false;
  const timer = setTimeout(() => {
    if (!locked) show(keyringSlowText);
  }, slowMs);
  const stopListening = listen(keyringLockedEvent, () => {
    if (stopped) return;
    locked = true;
    show(keyringLockedText);
  }).catch(() => () => {});
  return () => {
    stopped = true;
    clearTimeout(timer);
    void stopListening.then((stop) => stop());
  };
}
