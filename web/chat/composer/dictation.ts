// The composer's link to dictation. Recording and transcription live in their own module; until
// it is wired here, dictation is not offered and the microphone button stays hidden.
export type DictationState = 'idle' | 'recording' | 'transcribing';

export interface Dictation {
  available: boolean;
  state: DictationState;
  error: string | null;
  start(): void;
  stop(): void;
  cancel(): void;
}

const unavailable: Dictation = {
  available: false,
  state: 'idle',
  error: null,
  start: () => {},
  stop: () => {},
  cancel: () => {},
};

// `onText` receives the recognised text, trimmed and never empty.
export function useComposerDictation(_onText: (text: string) => void): Dictation {
  return unavailable;
}
