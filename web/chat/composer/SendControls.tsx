import { ArrowUp, LoaderCircle, Mic } from 'lucide-react';
import type { Dictation } from './dictation';

export interface SendControlsProps {
  dictation: Dictation;
  streaming: boolean;
  stopping: boolean;
  // Stop instead of send: a reply is coming and the box holds nothing to send.
  showStop: boolean;
  // Send is refused while a send is in flight, a file is uploading or there is nothing to send.
  sendBlocked: boolean;
  uploading: boolean;
  onStop(): void;
  onSend(): void;
}

// The right-hand controls: the microphone, then stop or send.
export function SendControls({
  dictation,
  streaming,
  stopping,
  showStop,
  sendBlocked,
  uploading,
  onStop,
  onSend,
}: SendControlsProps) {
  const recording = dictation.state === 'recording';
  const transcribing = dictation.state === 'transcribing';
  return (
    <div className="vb-composer-tools">
      {dictation.available && (
        <button
          type="button"
          className={recording ? 'vb-composer-tool vb-composer-mic vb-composer-mic-live' : 'vb-composer-tool vb-composer-mic'}
          aria-label={recording ? 'Parar de gravar' : 'Ditar'}
          title="Ditar"
          disabled={streaming || transcribing}
          onClick={() => (recording ? dictation.stop() : dictation.start())}
        >
          {transcribing ? <LoaderCircle size={18} className="vb-spin" aria-hidden /> : <Mic size={18} aria-hidden />}
        </button>
      )}
      {showStop ? (
        <button
          type="button"
          className={stopping ? 'vb-composer-btn vb-composer-stop is-a-parar' : 'vb-composer-btn vb-composer-stop'}
          aria-label={stopping ? 'A parar' : 'Parar'}
          aria-disabled={stopping || undefined}
          onClick={() => {
            if (!stopping) onStop();
          }}
        >
          {stopping ? <LoaderCircle size={16} className="vb-spin" aria-hidden /> : <span className="vb-composer-square" aria-hidden />}
        </button>
      ) : (
        <button
          type="button"
          className="vb-composer-btn vb-composer-send"
          aria-label={streaming ? 'Parar e enviar' : 'Enviar'}
          title={uploading ? 'A carregar anexo…' : streaming ? 'Para a resposta atual e envia' : 'Enviar'}
          disabled={sendBlocked}
          onClick={onSend}
        >
          <ArrowUp size={18} aria-hidden />
        </button>
      )}
    </div>
  );
}

// The line under the box while dictating.
export function DictationStatus({ dictation }: { dictation: Dictation }) {
  if (dictation.state === 'recording') {
    return (
      <div className="vb-recording" role="status">
        <span className="vb-recording-dot" aria-hidden />
        A gravar… toca no microfone para terminar
      </div>
    );
  }
  if (dictation.state === 'transcribing') {
    return (
      <div className="vb-recording" role="status">
        <LoaderCircle size={14} className="vb-spin" aria-hidden />
        A transcrever…
      </div>
    );
  }
  return null;
}
