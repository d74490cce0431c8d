// The rating buttons of a stored reply, and the sheet they open for a bad rating or a report. A
// rating is sent at once and undone when the service refuses it.
import { ThumbsDown, ThumbsUp } from 'lucide-react';
import { useEffect, useState } from 'react';
import { ExitPresence } from '../../app/ui/ExitPresence';
import { messageOf } from '../../app/ui/text';
import { toast } from '../../app/ui/toast';
import { FeedbackSheet, type FeedbackMode } from './FeedbackSheet';

type Rating = 'up' | 'down' | null;

export interface FeedbackButtonsProps {
  messageId: string;
  onFeedback(body: Record<string, unknown>): Promise<unknown>;
  // Grows each time "Denunciar resposta" is chosen; the buttons then open their report sheet.
  pedidoDeDenuncia?: number;
}

export function FeedbackButtons({ messageId, onFeedback, pedidoDeDenuncia = 0 }: FeedbackButtonsProps) {
  const [rating, setRating] = useState<Rating>(null);
  const [sheet, setSheet] = useState<FeedbackMode | null>(null);

  useEffect(() => {
    if (pedidoDeDenuncia > 0) setSheet('denuncia');
  }, [pedidoDeDenuncia]);

  const rate = (choice: 'up' | 'down') => {
    const before = rating;
    const next = rating === choice ? null : choice;
    setRating(next);
    if (next === 'down') setSheet('motivos');
    onFeedback({ messageId, rating: next }).catch((error: unknown) => {
      setRating(before);
      setSheet(null);
      toast.error(messageOf(error, 'Não foi possível guardar a avaliação.'));
    });
  };

  const send = async (mode: FeedbackMode, motivo: string | null, comentario: string) => {
    await onFeedback({
      messageId,
      rating,
      ...(motivo ? { motivo } : {}),
      ...(comentario ? { comentario } : {}),
      ...(mode === 'denuncia' ? { denuncia: true } : {}),
    });
    setSheet(null);
    toast.info(
      mode === 'denuncia' ? 'Denúncia enviada. Vamos analisar esta resposta.' : 'Obrigado — isto ajuda a melhorar as respostas.',
    );
  };

  const button = (choice: 'up' | 'down', label: string, Icon: typeof ThumbsUp) => (
    <button
      type="button"
      className={`vb-action-btn${rating === choice ? ' vb-feedback-ativo' : ''}`}
      aria-label={label}
      title={label}
      aria-pressed={rating === choice}
      onClick={() => rate(choice)}
    >
      <Icon size={15} aria-hidden />
    </button>
  );

  return (
    <>
      {button('up', 'Boa resposta', ThumbsUp)}
      {button('down', 'Má resposta', ThumbsDown)}
      <ExitPresence>
        {sheet && (
          <FeedbackSheet
            key={sheet}
            modo={sheet}
            onFechar={() => setSheet(null)}
            onEnviar={(motivo, comentario) => send(sheet, motivo, comentario)}
          />
        )}
      </ExitPresence>
    </>
  );
}
