// A question with options: one or several are chosen and the choice is sent as the next message.
import { useId, useState } from 'react';
import { InlineText } from '../inline';
import { Mark, SendLabel } from './answer-parts';
import { joinList, useBlockSend } from './interaction';
import type { RecordOf } from './records';

// The reply with every "{escolha}" replaced by the choice, or the question and the choice.
export function choiceText(c: RecordOf<'choice'>, chosen: number[]): string {
  const choice = joinList(c.options.filter((_, i) => chosen.includes(i)).map((o) => o.label));
  if (c.reply?.includes('{escolha}')) return c.reply.replaceAll('{escolha}', choice);
  return `${c.question} ${choice}`;
}

export function ChoiceBlock({ c }: { c: RecordOf<'choice'> }) {
  const { pode, enviado, ativo, enviar } = useBlockSend();
  const [chosen, setChosen] = useState<number[]>([]);
  const name = useId();
  const toggle = (i: number) => {
    if (!c.multiple) setChosen([i]);
    else setChosen((now) => (now.includes(i) ? now.filter((j) => j !== i) : [...now, i]));
  };
  return (
    <section className="vb-ui vb-ui-choice">
      <p className="vb-ui-pergunta">
        <InlineText texto={c.question} />
      </p>
      <div className="vb-ui-opcoes" role={c.multiple ? 'group' : 'radiogroup'} aria-label={c.question}>
        {c.options.map((option, i) => {
          const on = chosen.includes(i);
          return (
            <label key={i} className={on ? 'vb-ui-opcao is-marcada' : 'vb-ui-opcao'}>
              <input
                type={c.multiple ? 'checkbox' : 'radio'}
                name={name}
                checked={on}
                disabled={!pode}
                onChange={() => toggle(i)}
              />
              <Mark chosen={on} square={c.multiple} />
              <span className="vb-ui-opcao-texto">
                <InlineText texto={option.label} />
                {option.detail && (
                  <small>
                    <InlineText texto={option.detail} />
                  </small>
                )}
              </span>
            </label>
          );
        })}
      </div>
      {ativo && (
        <button
          type="button"
          className="vb-ui-enviar"
          disabled={!pode || chosen.length === 0}
          onClick={() => enviar(choiceText(c, chosen))}
        >
          <SendLabel sent={enviado} label={c.submit} />
        </button>
      )}
    </section>
  );
}
