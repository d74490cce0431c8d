// The sheet that asks what went wrong with a reply, in its plain form after a bad rating or in its
// report form, where a reason is required. A failed send keeps the reason and comment for a retry.
import { Check, Flag, ThumbsDown, X } from 'lucide-react';
import { useId, useState } from 'react';
import { ModalSheet } from '../../app/ui/ModalSheet';
import { messageOf } from '../../app/ui/text';

export type FeedbackMode = 'motivos' | 'denuncia';

export const feedbackReasons = [
  { id: 'incorreta', label: 'Incorreta' },
  { id: 'incompleta', label: 'Incompleta' },
  { id: 'ofensiva', label: 'Ofensiva' },
  { id: 'insegura', label: 'Insegura' },
  { id: 'outro', label: 'Outro' },
] as const;

export const maxCommentLength = 1000;

const texts = {
  denuncia: {
    title: 'Denunciar resposta',
    note: 'Diz-nos porque é que esta resposta não devia ter sido dada. Quem modera vê a denúncia.',
    cancel: 'Cancelar',
    send: 'Denunciar',
  },
  motivos: {
    title: 'O que correu mal?',
    note: 'Escolhe o que se aplica. Ajuda-nos a melhorar as respostas.',
    cancel: 'Agora não',
    send: 'Enviar',
  },
};

export interface FeedbackSheetProps {
  modo: FeedbackMode;
  onFechar(): void;
  onEnviar(motivo: string | null, comentario: string): Promise<unknown>;
}

export function FeedbackSheet({ modo, onFechar, onEnviar }: FeedbackSheetProps) {
  const [motivo, setMotivo] = useState<string | null>(null);
  const [comentario, setComentario] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const titleId = useId();
  const text = texts[modo];
  const report = modo === 'denuncia';

  const send = async () => {
    setError(null);
    setSending(true);
    try {
      await onEnviar(motivo, comentario.trim().slice(0, maxCommentLength));
    } catch (failure) {
      setError(messageOf(failure, 'Não foi possível enviar. Tenta de novo.'));
      setSending(false);
    }
  };

  return (
    <ModalSheet open head={false} label={text.title} className="vb-modal vb-feedback" onClose={onFechar}>
      <div className="vb-modal-head">
        <h2 id={titleId} className="vb-modal-title vb-feedback-titulo">
          {report ? <Flag size={16} aria-hidden /> : <ThumbsDown size={16} aria-hidden />}
          {text.title}
        </h2>
        <button type="button" className="vb-modal-close" aria-label="Fechar" onClick={onFechar}>
          <X size={16} aria-hidden />
        </button>
      </div>
      <div className="vb-modal-body vb-feedback-corpo">
        <p className="vb-feedback-nota">{text.note}</p>
        <div className="vb-feedback-motivos" role="radiogroup" aria-label="Motivo">
          {feedbackReasons.map((reason) => {
            const chosen = motivo === reason.id;
            return (
              <button
                key={reason.id}
                type="button"
                role="radio"
                aria-checked={chosen}
                className={`vb-feedback-motivo${chosen ? ' vb-feedback-motivo-ativo' : ''}`}
                onClick={() => setMotivo(chosen ? null : reason.id)}
              >
                {chosen && <Check size={13} aria-hidden />}
                {reason.label}
              </button>
            );
          })}
        </div>
        <textarea
          className="vb-feedback-comentario"
          placeholder="Comentário (opcional)"
          aria-label="Comentário (opcional)"
          rows={3}
          maxLength={maxCommentLength}
          value={comentario}
          onChange={(event) => setComentario(event.target.value)}
        />
        {error && (
          <p className="vb-feedback-erro" role="alert">
            {error}
          </p>
        )}
      </div>
      <div className="vb-modal-actions vb-feedback-acoes">
        <button type="button" className="vb-modal-btn vb-feedback-cancelar" onClick={onFechar}>
          {text.cancel}
        </button>
        <button
          type="button"
          className="vb-modal-btn vb-modal-btn-primary vb-feedback-enviar"
          disabled={sending || (report && motivo === null)}
          onClick={() => void send()}
        >
          {text.send}
        </button>
      </div>
    </ModalSheet>
  );
}
