// The composer's link to dictation: offered when the service client is there and the page can
// record; recording and transcription live in the voice folder.
import { useOptionalTransport } from '../../app/providers';
import { canRecord } from '../voice/mic-recorder';
import { useDictation, type DictationState } from '../voice/use-dictation';

export type { DictationState };

export interface Dictation {
  available: boolean;
  state: DictationState;
  error: string | null;
  start(): void;
  stop(): void;
  cancel(): void;
  dismissError(): void;
}

// `onText` receives the recognised text, trimmed and never empty.
export function useComposerDictation(onText: (text: string) => void): Dictation {
  const transport = useOptionalTransport();
  const voice = transport?.voice ?? null;
  const dictation = useDictation(voice, onText);
  return {
    available: voice !== null && canRecord(),
    state: dictation.state,
    error: dictation.error,
    start: () => void dictation.start(),
    stop: () => void dictation.stop(),
    cancel: dictation.cancel,
    dismissError: dictation.dismissError,
  };
}
