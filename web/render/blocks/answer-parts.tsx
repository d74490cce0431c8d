// Pieces the answer blocks share: the mark of an option and the label of the send button.
import { Check } from 'lucide-react';

// A box (several may be chosen) or a round mark (one may), ticked when chosen.
export function Mark({ chosen, square }: { chosen: boolean; square: boolean }) {
  return (
    <span className={square ? 'vb-ui-marca is-quadrada' : 'vb-ui-marca'} aria-hidden="true">
      {chosen && square && <Check size={12} />}
    </span>
  );
}

export function SendLabel({ sent, label }: { sent: boolean; label: string }) {
  return sent ? (
    <>
      <Check size={14} aria-hidden="true" /> Enviado
    </>
  ) : (
    <>{label}</>
  );
}

// The first line of a sent answers text.
export const answersHeading = (title?: string) => title ?? 'As minhas respostas';
