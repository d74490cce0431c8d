// The row kinds of the settings sections.
import { ArrowUpRight } from 'lucide-react';
import type { ReactNode } from 'react';

export function SectionHeading({ children }: { children?: ReactNode }) {
  return <p className="vb-preferences-heading">{children}</p>;
}

// A title and a description on the left, a control on the right.
export function PreferenceRow({
  definicao,
  title,
  description,
  children,
  className,
}: {
  definicao?: string;
  title: ReactNode;
  description?: ReactNode;
  children?: ReactNode;
  className?: string;
}) {
  return (
    <div className={`vb-preference-row${className ? ` ${className}` : ''}`} data-definicao={definicao}>
      <div className="vb-preference-text">
        <strong>{title}</strong>
        {description ? <small>{description}</small> : null}
      </div>
      {children}
    </div>
  );
}

export function ValueRow({
  definicao,
  title,
  description,
  value,
}: {
  definicao?: string;
  title: ReactNode;
  description?: ReactNode;
  value: ReactNode;
}) {
  return (
    <div className="vb-preference-row" data-definicao={definicao}>
      <div className="vb-preference-text">
        <strong>{title}</strong>
        {description ? <small>{description}</small> : null}
      </div>
      <span className="vb-preference-value">{value}</span>
    </div>
  );
}

export function LinkRow({
  definicao,
  title,
  description,
  onPress,
}: {
  definicao: string;
  title: string;
  description: string;
  onPress(): void;
}) {
  return (
    <button type="button" className="vb-preference-row vb-def-linha" data-definicao={definicao} onClick={onPress}>
      <span className="vb-preference-text">
        <strong>{title}</strong>
        <small>{description}</small>
      </span>
      <ArrowUpRight size={16} aria-hidden="true" />
    </button>
  );
}

export function LinkValueRow({
  definicao,
  title,
  value,
  onPress,
}: {
  definicao: string;
  title: string;
  value: string;
  onPress(): void;
}) {
  return (
    <button type="button" className="vb-preference-row vb-def-linha" data-definicao={definicao} onClick={onPress}>
      <span className="vb-preference-text">
        <strong>{title}</strong>
      </span>
      <span className="vb-preference-value">{value} ›</span>
    </button>
  );
}

export function Block({
  definicao,
  title,
  description,
  children,
}: {
  definicao: string;
  title: string;
  description?: ReactNode;
  children?: ReactNode;
}) {
  return (
    <div className="vb-def-bloco" data-definicao={definicao}>
      <div className="vb-preference-text">
        <strong className="vb-def-bloco-titulo">{title}</strong>
        {description ? <small>{description}</small> : null}
      </div>
      {children}
    </div>
  );
}

export function SecondaryButton({ children, onClick, disabled }: { children: ReactNode; onClick(): void; disabled?: boolean }) {
  return (
    <button type="button" className="vb-settings-secondary" onClick={onClick} disabled={disabled}>
      {children}
    </button>
  );
}

// A checkbox with the role switch; `label` names it for assistive technology.
export function Switch({
  checked,
  disabled,
  label,
  onChange,
}: {
  checked: boolean;
  disabled?: boolean;
  label?: string;
  onChange(on: boolean): void;
}) {
  return (
    <input
      type="checkbox"
      role="switch"
      className="vb-switch"
      aria-label={label}
      checked={checked}
      disabled={disabled}
      onChange={(event) => onChange(event.target.checked)}
    />
  );
}
