// The end of a reply (or of its reasoning) laid out only in part: how much of it shows, and a
// button that lays out one more piece. Copying the reply, or a code block, still copies all of it.

// Digits in groups of three, as European Portuguese writes them ("5 300 000").
const grouped = (n: number) => String(n).replace(/\B(?=(\d{3})+$)/g, '\u00a0');

interface FoldProps {
  shown: number;
  total: number;
  onMore: () => void;
  // What is long: the reply, or its reasoning.
  what?: string;
}

export function Fold({ shown, total, onMore, what = 'Resposta longa' }: FoldProps) {
  return (
    <div className="vb-dobra" role="group" aria-label={what}>
      <span className="vb-dobra-nota">
        {what}: mostrados {grouped(shown)} de {grouped(total)} caracteres.
      </span>
      <button type="button" className="vb-dobra-mais" onClick={onMore}>
        Mostrar tudo
      </button>
    </div>
  );
}
