// The answer field of a survey page, one form per kind of question.
import type { KeyboardEvent } from 'react';
import { InlineText } from '../inline';
import { Mark } from './answer-parts';
import type { SurveyQuestion } from './records';
import { otherEntry, type Survey } from './use-survey';

const otherLabel = 'Outra…';

interface QuestionInputProps {
  question: SurveyQuestion;
  survey: Survey;
  labelId: string;
  answered: boolean;
}

export function QuestionInput({ question: q, survey, labelId, answered }: QuestionInputProps) {
  const raw = survey.answers[q.id];
  const typed = typeof raw === 'string' ? raw : '';
  // Enter moves on from a one-line field once it holds an answer.
  const onEnter = (ready: boolean) => (event: KeyboardEvent) => {
    if (event.key === 'Enter' && !event.shiftKey && ready) {
      event.preventDefault();
      survey.next();
    }
  };
  switch (q.kind) {
    case 'choice':
    case 'multi': {
      const otherText = survey.others[q.id] ?? '';
      return (
        <Options
          question={q}
          chosen={Array.isArray(raw) ? raw : raw === undefined ? [] : [raw]}
          labelId={labelId}
          otherText={otherText}
          handlers={{
            onPick: (option) => survey.pick(q, option),
            onOther: (text) => survey.writeOther(q.id, text),
            onOtherKey: onEnter(otherText.trim() !== ''),
          }}
        />
      );
    }
    case 'scale':
      return <ScaleChoice question={q} chosen={raw} labelId={labelId} onRate={(n) => survey.rate(q, n)} />;
    case 'text':
      return (
        <textarea
          className="vb-ui-wizard-campo"
          rows={3}
          placeholder={q.placeholder}
          aria-labelledby={labelId}
          autoFocus
          value={typed}
          onChange={(event) => survey.answer(q.id, event.target.value)}
        />
      );
    case 'number':
      return (
        <>
          <input
            className="vb-ui-wizard-campo"
            inputMode="decimal"
            placeholder={q.placeholder}
            aria-labelledby={labelId}
            autoFocus
            value={typed}
            onChange={(event) => survey.answer(q.id, event.target.value)}
            onKeyDown={onEnter(answered)}
          />
          {q.unit && <span className="vb-ui-unidade">{q.unit}</span>}
        </>
      );
  }
}

interface ScaleChoiceProps {
  question: SurveyQuestion;
  chosen: string | string[] | undefined;
  labelId: string;
  onRate: (value: string) => void;
}

function ScaleChoice({ question: q, chosen, labelId, onRate }: ScaleChoiceProps) {
  return (
    <div className="vb-ui-escala is-grande" role="radiogroup" aria-labelledby={labelId}>
      {Array.from({ length: q.max - q.min + 1 }, (_, i) => String(q.min + i)).map((n) => (
        <button key={n} type="button" role="radio" aria-checked={chosen === n} className={chosen === n ? 'is-marcada' : undefined} onClick={() => onRate(n)}>
          {n}
        </button>
      ))}
      {q.unit && <span className="vb-ui-unidade">{q.unit}</span>}
    </div>
  );
}

interface OptionsProps {
  question: SurveyQuestion;
  chosen: string[];
  labelId: string;
  otherText: string;
  handlers: {
    onPick: (option: string) => void;
    onOther: (text: string) => void;
    onOtherKey: (event: KeyboardEvent) => void;
  };
}

function Options({ question, chosen, labelId, otherText, handlers }: OptionsProps) {
  const multi = question.kind === 'multi';
  const entries = question.other ? [...question.options, otherEntry] : question.options;
  return (
    <>
      <div className="vb-ui-wizard-opcoes" role={multi ? 'group' : 'radiogroup'} aria-labelledby={labelId}>
        {entries.map((option, i) => {
          const on = chosen.includes(option);
          return (
            <button
              key={i}
              type="button"
              role={multi ? 'checkbox' : 'radio'}
              aria-checked={on}
              className={on ? 'vb-ui-wizard-opcao is-marcada' : 'vb-ui-wizard-opcao'}
              onClick={() => handlers.onPick(option)}
            >
              <Mark chosen={on} square={multi} />
              {option === otherEntry ? otherLabel : <InlineText texto={option} />}
            </button>
          );
        })}
      </div>
      {chosen.includes(otherEntry) && (
        <input
          className="vb-ui-wizard-campo"
          placeholder="Escreve aqui"
          aria-labelledby={labelId}
          autoFocus
          value={otherText}
          onChange={(event) => handlers.onOther(event.target.value)}
          onKeyDown={handlers.onOtherKey}
        />
      )}
    </>
  );
}
