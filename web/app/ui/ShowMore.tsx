// The foot of a list drawn in part: how many rows wait, and the button that draws more of them.
export function ShowMore({ hidden, onMore, label = 'Mostrar mais', className = 'vb-load-more' }: {
  hidden: number;
  onMore(): void;
  label?: string;
  className?: string;
}) {
  if (hidden <= 0) return null;
  return (
    <button type="button" className={className} onClick={onMore}>
      {`${label} (${hidden})`}
    </button>
  );
}
