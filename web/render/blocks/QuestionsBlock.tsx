// A survey, one question per page, then a review page from which the answers are sent as one
// message. A single-choice or scale answer moves on by itself after a short pause.
import { Check, ChevronLeft, ChevronRight, Pencil } from 'lucide-react';
import { useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { InlineText } from '../inline';
import { answersHeading, Mark } from './answer-parts';
import { BlockTitle } from './frame';
import { joinList, useBlockSend } from './interaction';
import type { RecordOf, SurveyQuestion } from './records';

// The pause before a single-choice or scale answer moves to the next page.
export const autoAdvanceMs = 220;
const other = '__outra__';
const otherLabel = 'Outra…';

type Answers = Record<string, string | string[]>;

// An answer's text, with the free text in place of the "other" entry and the unit of a figure.
export function surveyAnswer(question: SurveyQuestion, answers: Answers, others: Record<string, string>): string {
  const raw = answers[question.id];
  const free = (others[question.id] ?? '').trim();
  const text = Array.isArray(raw)
    ? joinList(raw.map((entry) => (entry === other ? free : entry)).filter((entry) => entry.trim() !== ''))
    : (raw === other ? free : (raw ?? '')).trim();
  const figure = question.kind === 'number' || question.kind === 'scale';
  return text !== '' && figure && question.unit ? `${text} ${question.unit}` : text;
}

export function QuestionsBlock({ c }: { c: RecordOf<'questions'> }) {
  const { pode, enviado, ativo, enviar } = useBlockSend();
  const [page, setPage] = useState(0);
  const [answers, setAnswers] = useState<Answers>({});
  const [others, setOthers] = useState<Record<string, string>>({});
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const questionId = useId();
  const count = c.questions.length;
  const answerText = (q: SurveyQuestion) => surveyAnswer(q, answers, others);
  const complete = c.questions.every((q) => q.optional || answerText(q) !== '');

  // A pending move forward is dropped when the page changes by other means or the block goes.
  useEffect(() => () => clearTimeout(timer.current), [page]);

  const next = () => setPage((p) => Math.min(p + 1, count));
  const nextSoon = () => {
    clearTimeout(timer.current);
    timer.current = setTimeout(next, autoAdvanceMs);
  };

  if (!ativo || enviado) {
    return (
      <section className="vb-ui vb-ui-questions">
        <BlockTitle title={c.title} />
        <ol className="vb-ui-resumo">
          {c.questions.map((q) => (
            <li key={q.id}>
              <InlineText texto={q.question} />
              <strong>{answerText(q) || '—'}</strong>
            </li>
          ))}
        </ol>
        {enviado && (
          <p className="vb-ui-enviado">
            <Check size={14} aria-hidden="true" /> Respostas enviadas
          </p>
        )}
      </section>
    );
  }

  const back = (
    <button type="button" onClick={() => setPage(page - 1)}>
      <ChevronLeft size={16} aria-hidden="true" /> Anterior
    </button>
  );

  if (page >= count) {
    const text = [answersHeading(c.title), ...c.questions.filter((q) => answerText(q) !== '').map((q) => `- ${q.question} ${answerText(q)}`)];
    return (
      <section className="vb-ui vb-ui-questions">
        <BlockTitle title={c.title} />
        <div className="vb-ui-wizard-barra" aria-hidden="true">
          <span style={{ width: '100%' }} />
        </div>
        <p className="vb-ui-wizard-conta">Rever as respostas</p>
        <ol className="vb-ui-resumo is-editavel">
          {c.questions.map((q, i) => {
            const answer = answerText(q);
            return (
              <li key={q.id}>
                <InlineText texto={q.question} />
                {answer ? <strong>{answer}</strong> : <strong className="is-vazia">{q.optional ? 'Sem resposta' : 'Por responder'}</strong>}
                <button type="button" aria-label={`Editar: ${q.question}`} onClick={() => setPage(i)}>
                  <Pencil size={14} aria-hidden="true" />
                </button>
              </li>
            );
          })}
        </ol>
        <button type="button" className="vb-ui-enviar" disabled={!pode || !complete} onClick={() => enviar(text.join('\n'))}>
          {c.submit}
        </button>
        <div className="vb-ui-wizard-nav">{back}</div>
      </section>
    );
  }

  const q = c.questions[page];
  const answered = answerText(q) !== '';
  const labelId = `${questionId}-${page}`;
  const raw = answers[q.id];
  const set = (answer: string | string[]) => setAnswers((now) => ({ ...now, [q.id]: answer }));
  const onEnter = (ready: boolean) => (event: KeyboardEvent) => {
    if (event.key === 'Enter' && !event.shiftKey && ready) {
      event.preventDefault();
      next();
    }
  };
  const skip = q.optional && !answered;
  const forward = !skip && ((q.kind !== 'choice' && q.kind !== 'scale') || answered);

  return (
    <section className="vb-ui vb-ui-questions">
      <BlockTitle title={c.title} />
      {page === 0 && c.intro && (
        <p className="vb-ui-intro">
          <InlineText texto={c.intro} />
        </p>
      )}
      <div className="vb-ui-wizard-barra" aria-hidden="true">
        <span style={{ width: `${((page + 1) / (count + 1)) * 100}%` }} />
      </div>
      <p className="vb-ui-wizard-conta">
        Pergunta {page + 1} de {count}
      </p>
      <div key={page} className="vb-ui-wizard-pagina">
        <p className="vb-ui-wizard-pergunta" id={labelId}>
          <InlineText texto={q.question} />
        </p>
        {(q.kind === 'choice' || q.kind === 'multi') && (
          <Options
            question={q}
            chosen={Array.isArray(raw) ? raw : raw === undefined ? [] : [raw]}
            labelId={labelId}
            onPick={(option) => {
              if (q.kind === 'multi') {
                const list = Array.isArray(raw) ? raw : [];
                set(list.includes(option) ? list.filter((o) => o !== option) : [...list, option]);
                return;
              }
              set(option);
              if (option !== other) nextSoon();
              else clearTimeout(timer.current);
            }}
            otherText={others[q.id] ?? ''}
            onOther={(text) => setOthers((now) => ({ ...now, [q.id]: text }))}
            onOtherKey={onEnter((others[q.id] ?? '').trim() !== '')}
          />
        )}
        {q.kind === 'scale' && (
          <div className="vb-ui-escala is-grande" role="radiogroup" aria-labelledby={labelId}>
            {Array.from({ length: q.max - q.min + 1 }, (_, i) => String(q.min + i)).map((n) => (
              <button
                key={n}
                type="button"
                role="radio"
                aria-checked={raw === n}
                className={raw === n ? 'is-marcada' : undefined}
                onClick={() => {
                  set(n);
                  nextSoon();
                }}
              >
                {n}
              </button>
            ))}
            {q.unit && <span className="vb-ui-unidade">{q.unit}</span>}
          </div>
        )}
        {q.kind === 'text' && (
          <textarea
            className="vb-ui-wizard-campo"
            rows={3}
            placeholder={q.placeholder}
            aria-labelledby={labelId}
            autoFocus
            value={typeof raw === 'string' ? raw : ''}
            onChange={(event) => set(event.target.value)}
          />
        )}
        {q.kind === 'number' && (
          <>
            <input
              className="vb-ui-wizard-campo"
              inputMode="decimal"
              placeholder={q.placeholder}
              aria-labelledby={labelId}
              autoFocus
              value={typeof raw === 'string' ? raw : ''}
              onChange={(event) => set(event.target.value)}
              onKeyDown={onEnter(answered)}
            />
            {q.unit && <span className="vb-ui-unidade">{q.unit}</span>}
          </>
        )}
      </div>
      {(page > 0 || skip || forward) && (
        <div className="vb-ui-wizard-nav">
          {page > 0 && back}
          {skip && (
            <button type="button" className="is-avancar" onClick={next}>
              Saltar <ChevronRight size={16} aria-hidden="true" />
            </button>
          )}
          {forward && (
            <button type="button" className="is-primario" disabled={!answered && !q.optional} onClick={next}>
              {page === count - 1 ? 'Rever ' : 'Seguinte '}
              <ChevronRight size={16} aria-hidden="true" />
            </button>
          )}
        </div>
      )}
    </section>
  );
}

interface OptionsProps {
  question: SurveyQuestion;
  chosen: string[];
  labelId: string;
  onPick: (option: string) => void;
  otherText: string;
  onOther: (text: string) => void;
  onOtherKey: (event: KeyboardEvent) => void;
}

function Options({ question, chosen, labelId, onPick, otherText, onOther, onOtherKey }: OptionsProps) {
  const multi = question.kind === 'multi';
  const entries = question.other ? [...question.options, other] : question.options;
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
              onClick={() => onPick(option)}
            >
              <Mark chosen={on} square={multi} />
              {option === other ? otherLabel : <InlineText texto={option} />}
            </button>
          );
        })}
      </div>
      {chosen.includes(other) && (
        <input
          className="vb-ui-wizard-campo"
          placeholder="Escreve aqui"
          aria-labelledby={labelId}
          autoFocus
          value={otherText}
          onChange={(event) => onOther(event.target.value)}
          onKeyDown={onOtherKey}
        />
      )}
    </>
  );
}
