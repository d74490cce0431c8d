// Up to four buttons; pressing one sends its reply. Outside the last message there is nothing
// to press, so the block shows nothing.
import { Check } from 'lucide-react';
import { useState } from 'react';
import { useBlockSend } from './interaction';
import type { RecordOf } from './records';

export function ActionsBlock({ c }: { c: RecordOf<'actions'> }) {
  const { pode, ativo, enviar } = useBlockSend();
  const [pressed, setPressed] = useState<number | null>(null);
  if (!ativo && pressed === null) return null;
  return (
    <div className="vb-ui-acoes" role="group" aria-label="Ações">
      {c.items.map((item, i) => {
        const classes = [item.primary && 'is-primario', pressed === i && 'is-escolhida'].filter(Boolean).join(' ');
        return (
          <button
            key={i}
            type="button"
            className={classes || undefined}
            disabled={!pode}
            onClick={() => {
              setPressed(i);
              enviar(item.reply);
            }}
          >
            {pressed === i && <Check size={14} aria-hidden="true" />}
            {item.label}
          </button>
        );
      })}
    </div>
  );
}
