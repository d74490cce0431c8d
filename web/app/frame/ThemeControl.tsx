import { Laptop, Moon, Sun, type LucideIcon } from 'lucide-react';
import { useState } from 'react';
import { applyTheme, readTheme, type ThemeChoice } from './theme';

const choices: { value: ThemeChoice; label: string; Icon: LucideIcon }[] = [
  { value: 'system', label: 'Sistema', Icon: Laptop },
  { value: 'light', label: 'Claro', Icon: Sun },
  { value: 'dark', label: 'Escuro', Icon: Moon },
];

export function ThemeControl() {
  const [current, setCurrent] = useState<ThemeChoice>(readTheme);
  return (
    <div role="radiogroup" aria-label="Aparência da aplicação" className="vb-theme-control">
      {choices.map(({ value, label, Icon }) => (
        <button
          key={value}
          type="button"
          role="radio"
          aria-checked={current === value}
          aria-label={label}
          title={label}
          className={current === value ? 'is-active' : undefined}
          onClick={() => {
            setCurrent(value);
            applyTheme(value, true);
          }}
        >
          <Icon size={16} aria-hidden="true" />
          {label}
        </button>
      ))}
    </div>
  );
}
