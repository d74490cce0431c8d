// A form of up to twelve fields whose answers are sent as one message. Outside the last message
// of an idle conversation it is a summary of its fields.
import { useId, useState, type ReactNode } from 'react';
import { InlineText } from '../inline';
import { useStreaming } from '../streaming-context';
import { answersHeading, Mark, SendLabel } from './answer-parts';
import { BlockFrame, BlockTitle } from './frame';
import { joinList, useBlockSend } from './interaction';
import type { FormField, RecordOf } from './records';

type Answer = string | string[];
type Answers = Record<string, Answer>;

export const answerOf = (answer: Answer | undefined): string =>
  Array.isArray(answer) ? joinList(answer) : (answer ?? '').trim();

export function formText(c: RecordOf<'form'>, answers: Answers): string {
  const lines = [answersHeading(c.title)];
  for (const field of c.fields) {
    const answer = answerOf(answers[field.id]);
    if (answer !== '') lines.push(`- ${field.label}: ${answer}${field.unit ? ` ${field.unit}` : ''}`);
  }
  return lines.join('\n');
}

function Unit({ unit }: { unit?: string }) {
  return unit ? <span className="vb-ui-unidade"> ({unit})</span> : null;
}

function Caption({ field }: { field: FormField }) {
  return (
    <>
      <InlineText texto={field.label} />
      <Unit unit={field.unit} />
      {field.required && (
        <span className="vb-ui-obrigatorio" aria-label="obrigatório">
          {' *'}
        </span>
      )}
    </>
  );
}

interface FieldProps {
  field: FormField;
  answer: Answer | undefined;
  disabled: boolean;
  name: string;
  onChange: (answer: Answer) => void;
}

function Field({ field, answer, disabled, name, onChange }: FieldProps) {
  const caption = <Caption field={field} />;
  const typed = typeof answer === 'string' ? answer : '';
  switch (field.kind) {
    case 'text':
    case 'number':
      return (
        <label className="vb-ui-campo is-curto">
          <span className="vb-ui-campo-rotulo">{caption}</span>
          <input
            type="text"
            inputMode={field.kind === 'number' ? 'decimal' : undefined}
            placeholder={field.placeholder}
            value={typed}
            disabled={disabled}
            onChange={(event) => onChange(event.target.value)}
          />
        </label>
      );
    case 'textarea':
      return (
        <label className="vb-ui-campo">
          <span className="vb-ui-campo-rotulo">{caption}</span>
          <textarea rows={3} placeholder={field.placeholder} value={typed} disabled={disabled} onChange={(event) => onChange(event.target.value)} />
        </label>
      );
    case 'scale':
      return (
        <FieldSet caption={caption}>
          <div className="vb-ui-escala">
            {Array.from({ length: field.max - field.min + 1 }, (_, i) => String(field.min + i)).map((n) => (
              <button
                key={n}
                type="button"
                aria-pressed={typed === n}
                className={typed === n ? 'is-marcada' : undefined}
                disabled={disabled}
                onClick={() => onChange(n)}
              >
                {n}
              </button>
            ))}
          </div>
        </FieldSet>
      );
    case 'radio':
    case 'checkbox': {
      const several = field.kind === 'checkbox';
      const picked = Array.isArray(answer) ? answer : [];
      const isOn = (option: string) => (several ? picked.includes(option) : typed === option);
      // Check boxes keep the order of the options, whatever the order of the clicks.
      const toggle = (option: string) =>
        onChange(several ? field.options.filter((o) => (o === option ? !picked.includes(o) : picked.includes(o))) : option);
      return (
        <FieldSet caption={caption}>
          <div className="vb-ui-opcoes is-compactas">
            {field.options.map((option, i) => (
              <label key={i} className={isOn(option) ? 'vb-ui-opcao is-marcada' : 'vb-ui-opcao'}>
                <input type={several ? 'checkbox' : 'radio'} name={name} checked={isOn(option)} disabled={disabled} onChange={() => toggle(option)} />
                <Mark chosen={isOn(option)} square={several} />
                <span className="vb-ui-opcao-texto">
                  <InlineText texto={option} />
                </span>
              </label>
            ))}
          </div>
        </FieldSet>
      );
    }
  }
}

function FieldSet({ caption, children }: { caption: ReactNode; children: ReactNode }) {
  return (
    <fieldset className="vb-ui-campo">
      <legend className="vb-ui-campo-rotulo">{caption}</legend>
      {children}
    </fieldset>
  );
}

export function FormBlock({ c }: { c: RecordOf<'form'> }) {
  const { pode, enviado, ativo, enviar } = useBlockSend();
  const streaming = useStreaming();
  const [answers, setAnswers] = useState<Answers>({});
  const names = useId();
  const complete = c.fields.every((field) => !field.required || answerOf(answers[field.id]) !== '');

  if (!ativo && !streaming) {
    return (
      <BlockFrame type="form" title={c.title}>
        <ol className="vb-ui-resumo">
          {c.fields.map((field) => (
            <li key={field.id}>
              <InlineText texto={field.label} />
              <Unit unit={field.unit} />
              <strong>—</strong>
            </li>
          ))}
        </ol>
      </BlockFrame>
    );
  }
  return (
    <form
      className="vb-ui vb-ui-form"
      onSubmit={(event) => {
        event.preventDefault();
        if (complete) enviar(formText(c, answers));
      }}
    >
      <BlockTitle title={c.title} />
      {c.intro && (
        <p className="vb-ui-intro">
          <InlineText texto={c.intro} />
        </p>
      )}
      <div className="vb-ui-campos">
        {c.fields.map((field) => (
          <Field
            key={field.id}
            field={field}
            answer={answers[field.id]}
            disabled={!pode}
            name={`${names}-${field.id}`}
            onChange={(answer) => setAnswers((now) => ({ ...now, [field.id]: answer }))}
          />
        ))}
      </div>
      {ativo && (
        <button type="submit" className="vb-ui-enviar" disabled={!pode || !complete}>
          <SendLabel sent={enviado} label={c.submit} />
        </button>
      )}
    </form>
  );
}
