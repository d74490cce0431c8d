import { useRef } from 'react';

// An inline name field: leaving it reports the text, Enter leaves it, Escape ends it with null.
export function RenameInput({
  initial,
  label,
  placeholder,
  onDone,
}: {
  initial: string;
  label: string;
  placeholder?: string;
  onDone(text: string | null): void;
}) {
  const cancelled = useRef(false);
  return (
    <input
      className="vb-rename-input"
      defaultValue={initial}
      aria-label={label}
      placeholder={placeholder}
      autoFocus
      onFocus={(event) => event.currentTarget.select()}
      onBlur={(event) => onDone(cancelled.current ? null : event.currentTarget.value)}
      onKeyDown={(event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          event.currentTarget.blur();
        } else if (event.key === 'Escape') {
          event.preventDefault();
          event.stopPropagation();
          cancelled.current = true;
          event.currentTarget.blur();
        }
      }}
    />
  );
}
