// The dot and blinking ellipsis shown while a reply has no text yet.
export function WaitIndicator({ label }: { label?: string }) {
  const text = label || 'A pensar';
  const look = label && /pesquis|search|web/i.test(label) ? 'search' : 'think';
  return (
    <div className="vb-wait" role="status" aria-label={text}>
      <span className={`vb-wait-dot vb-wait-${look}`} aria-hidden="true">
        <span className="vb-wait-halo" />
        <span className="vb-wait-core" />
        {look === 'search' && <span className="vb-wait-sat" />}
      </span>
      <span className="vb-wait-label">
        {text}
        <span className="vb-wait-dots" aria-hidden="true">
          <span>.</span>
          <span>.</span>
          <span>.</span>
        </span>
      </span>
    </div>
  );
}
