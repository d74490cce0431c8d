// Multiple-choice questions, one at a time, with the right answer and its explanation shown as
// soon as one is chosen, and the score at the end.
import { Check, RotateCcw, X } from 'lucide-react';
import { useState } from 'react';
import { InlineText } from '../inline';
import { BlockTitle } from './frame';
import type { RecordOf } from './records';

export const optionLetter = (i: number) => String.fromCharCode(65 + i);

export function QuizBlock({ c }: { c: RecordOf<'quiz'> }) {
  const [current, setCurrent] = useState(0);
  const [chosen, setChosen] = useState<(number | undefined)[]>([]);
  const count = c.questions.length;

  if (current >= count) {
    const score = c.questions.filter((q, i) => chosen[i] === q.answer).length;
    return (
      <section className="vb-ui vb-ui-quiz">
        <BlockTitle title={c.title} />
        <div className="vb-ui-quiz-fim">
          <span className="vb-ui-quiz-nota">
            {score}/{count}
          </span>
          <p>{score === count ? 'Acertaste em tudo.' : `Acertaste ${score} de ${count}. Revê as que falhaste e tenta outra vez.`}</p>
          <button
            type="button"
            className="vb-ui-secundario"
            onClick={() => {
              setChosen([]);
              setCurrent(0);
            }}
          >
            <RotateCcw size={14} aria-hidden="true" /> Recomeçar
          </button>
        </div>
      </section>
    );
  }

  const q = c.questions[current];
  const picked = chosen[current];
  const answered = picked !== undefined;
  const right = picked === q.answer;
  return (
    <section className="vb-ui vb-ui-quiz">
      <div className="vb-ui-quiz-cabeca">
        <BlockTitle title={c.title} />
        {count > 1 && (
          <span className="vb-ui-quiz-conta">
            {current + 1} de {count}
          </span>
        )}
      </div>
      <p className="vb-ui-pergunta">
        <InlineText texto={q.question} />
      </p>
      <div className="vb-ui-quiz-opcoes">
        {q.options.map((option, i) => {
          const state = !answered ? '' : i === q.answer ? ' is-certa' : i === picked ? ' is-errada' : ' is-apagada';
          return (
            <button
              key={i}
              type="button"
              className={`vb-ui-quiz-opcao${state}`}
              disabled={answered}
              onClick={() => setChosen((now) => Object.assign([...now], { [current]: i }))}
            >
              <span className="vb-ui-quiz-letra">{optionLetter(i)}</span>
              <span>
                <InlineText texto={option} />
              </span>
              {answered && i === q.answer && <Check size={16} role="img" aria-label="certa" />}
              {answered && i === picked && !right && <X size={16} role="img" aria-label="errada" />}
            </button>
          );
        })}
      </div>
      {answered && (
        <div className={`vb-ui-quiz-explicacao ${right ? 'is-certa' : 'is-errada'}`}>
          <p>
            <strong>{right ? 'Certo.' : 'Não é essa.'}</strong>
            {q.explanation && (
              <>
                {' '}
                <InlineText texto={q.explanation} />
              </>
            )}
          </p>
          <button type="button" className="vb-ui-enviar" onClick={() => setCurrent(current + 1)}>
            {current === count - 1 ? 'Ver resultado' : 'Próxima pergunta'}
          </button>
        </div>
      )}
    </section>
  );
}
