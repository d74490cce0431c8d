// Dictation's states around one recorder at a time: start, stop and transcribe, cancel.
import { useCallback, useEffect, useRef, useState } from 'react';
import { MicRecorder, type Recorder } from './mic-recorder';

export type DictationState = 'idle' | 'recording' | 'transcribing';

// The service client's voice group, as far as dictation uses it.
export interface Transcriber {
  transcribe(audio: Blob, options?: { language?: string }): Promise<{ text: string }>;
}

export interface DictationControls {
  state: DictationState;
  error: string | null;
  start(): Promise<void>;
  stop(): Promise<void>;
  cancel(): void;
  // Drops the last failure's message, once the user has moved on.
  dismissError(): void;
}

const LANGUAGE = 'pt-PT';
const startFailed = 'não foi possível abrir o micro';
const transcriptionFailed = 'a transcrição falhou';
export const noMicrophoneText = 'Nenhum microfone encontrado. Liga um microfone e tenta novamente.';
export const microphoneRefusedText = 'O acesso ao microfone foi recusado.';
export const microphoneBusyText = 'O microfone não respondeu. Pode estar a ser usado por outra aplicação.';

// The platform's media errors are DOMExceptions, which not every engine makes Errors.
function messageOf(failure: unknown, fallback: string): string {
  const message = (failure as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message.trim() !== '' ? message : fallback;
}

// The engine words a missing or refused microphone in English, and differently in each engine
// ("Invalid constraint", "Requested device not found"): the kind of failure is its name.
const startFailureTexts: Record<string, string> = {
  NotFoundError: noMicrophoneText,
  OverconstrainedError: noMicrophoneText,
  DevicesNotFoundError: noMicrophoneText,
  NotAllowedError: microphoneRefusedText,
  SecurityError: microphoneRefusedText,
  PermissionDeniedError: microphoneRefusedText,
  NotReadableError: microphoneBusyText,
  TrackStartError: microphoneBusyText,
};

function startFailureText(failure: unknown): string {
  const name = (failure as { name?: unknown } | null)?.name;
  return (typeof name === 'string' && Object.hasOwn(startFailureTexts, name) && startFailureTexts[name]) || startFailed;
}

// `onText` receives the recognised text, trimmed and never empty.
export function useDictation(
  voice: Transcriber | null,
  onText: (text: string) => void,
  makeRecorder: () => Recorder = () => new MicRecorder(),
): DictationControls {
  const [state, setState] = useState<DictationState>('idle');
  const [error, setError] = useState<string | null>(null);
  const recorder = useRef<Recorder | null>(null);
  const latest = useRef({ voice, onText, makeRecorder });
  latest.current = { voice, onText, makeRecorder };

  const start = useCallback(async () => {
    if (recorder.current) return;
    setError(null);
    const made = latest.current.makeRecorder();
    recorder.current = made;
    try {
      await made.start();
    } catch (failure) {
      made.cancel();
      if (recorder.current === made) recorder.current = null;
      setState('idle');
      setError(startFailureText(failure));
      return;
    }
    // Cancelled (or unmounted) while the microphone was opening.
    if (recorder.current !== made) return;
    setState('recording');
  }, []);

  const stop = useCallback(async () => {
    const made = recorder.current;
    if (!made) return;
    recorder.current = null;
    setState('transcribing');
    try {
      const clip = await made.stop();
      const voiceGroup = latest.current.voice;
      if (clip && voiceGroup) {
        const { text } = await voiceGroup.transcribe(clip, { language: LANGUAGE });
        const heard = typeof text === 'string' ? text.trim() : '';
        if (heard !== '') latest.current.onText(heard);
      }
    } catch (failure) {
      setError(messageOf(failure, transcriptionFailed));
    } finally {
      setState('idle');
    }
  }, []);

  const cancel = useCallback(() => {
    recorder.current?.cancel();
    recorder.current = null;
    setState('idle');
  }, []);

  const dismissError = useCallback(() => setError(null), []);

  useEffect(
    () => () => {
      recorder.current?.cancel();
      recorder.current = null;
    },
    [],
  );

  return { state, error, start, stop, cancel, dismissError };
}
