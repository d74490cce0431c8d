// The pages of a survey: the summary once it is sent or read-only, one page per question, and
// the review page from which the answers are sent.
import { Check, ChevronLeft, ChevronRight, Pencil } from 'lucide-react';
import { InlineText } from '../inline';
import { answersHeading } from './answer-parts';
import type { RecordOf } from './records';
import { QuestionInput } from './survey-inputs';
import type { Survey } from './use-survey';

type Questions = RecordOf<'questions'>;

export function SurveySummary({ c, survey, sent }: { c: Questions; survey: Survey; sent: boolean }) {
  return (
    <>
      <ol className="vb-ui-resumo">
        {c.questions.map((q) => (
          <li key={q.id}>
            <InlineText texto={q.question} />
            <strong>{survey.answerText(q) || '—'}</strong>
          </li>
        ))}
      </ol>
      {sent && (
        <p className="vb-ui-enviado">
          <Check size={14} aria-hidden="true" /> Respostas enviadas
        </p>
      )}
    </>
  );
}

function Progress({ done, of }: { done: number; of: number }) {
  return (
    <div className="vb-ui-wizard-barra" aria-hidden="true">
      <span style={{ width: `${(done / of) * 100}%` }} />
    </div>
  );
}

function BackButton({ survey }: { survey: Survey }) {
  return (
    <button type="button" onClick={survey.back}>
      <ChevronLeft size={16} aria-hidden="true" /> Anterior
    </button>
  );
}

interface ReviewProps {
  c: Questions;
  survey: Survey;
  canSend: boolean;
  onSend: (text: string) => void;
}

export function SurveyReview({ c, survey, canSend, onSend }: ReviewProps) {
  const { answerText } = survey;
  const text = [answersHeading(c.title), ...c.questions.filter((q) => answerText(q) !== '').map((q) => `- ${q.question} ${answerText(q)}`)];
  return (
    <>
      <Progress done={1} of={1} />
      <p className="vb-ui-wizard-conta">Rever as respostas</p>
      <ol className="vb-ui-resumo is-editavel">
        {c.questions.map((q, i) => {
          const answer = answerText(q);
          return (
            <li key={q.id}>
              <InlineText texto={q.question} />
              {answer ? <strong>{answer}</strong> : <strong className="is-vazia">{q.optional ? 'Sem resposta' : 'Por responder'}</strong>}
              <button type="button" aria-label={`Editar: ${q.question}`} onClick={() => survey.goTo(i)}>
                <Pencil size={14} aria-hidden="true" />
              </button>
            </li>
          );
        })}
      </ol>
      <button type="button" className="vb-ui-enviar" disabled={!canSend || !survey.complete} onClick={() => onSend(text.join('\n'))}>
        {c.submit}
      </button>
      <div className="vb-ui-wizard-nav">
        <BackButton survey={survey} />
      </div>
    </>
  );
}

export function QuestionPage({ c, survey, labelId }: { c: Questions; survey: Survey; labelId: string }) {
  const { page, count } = survey;
  const q = c.questions[page];
  const answered = survey.answerText(q) !== '';
  const skip = q.optional && !answered;
  // A choice or scale moves on by itself once answered, so it offers "Seguinte" only then.
  const forward = !skip && ((q.kind !== 'choice' && q.kind !== 'scale') || answered);
  return (
    <>
      {page === 0 && c.intro && (
        <p className="vb-ui-intro">
          <InlineText texto={c.intro} />
        </p>
      )}
      <Progress done={page + 1} of={count + 1} />
      <p className="vb-ui-wizard-conta">
        Pergunta {page + 1} de {count}
      </p>
      <div key={page} className="vb-ui-wizard-pagina">
        <p className="vb-ui-wizard-pergunta" id={labelId}>
          <InlineText texto={q.question} />
        </p>
        <QuestionInput question={q} survey={survey} labelId={labelId} answered={answered} />
      </div>
      {(page > 0 || skip || forward) && (
        <div className="vb-ui-wizard-nav">
          {page > 0 && <BackButton survey={survey} />}
          {skip && (
            <button type="button" className="is-avancar" onClick={survey.next}>
              Saltar <ChevronRight size={16} aria-hidden="true" />
            </button>
          )}
          {forward && (
            <button type="button" className="is-primario" disabled={!answered && !q.optional} onClick={survey.next}>
              {page === count - 1 ? 'Rever ' : 'Seguinte '}
              <ChevronRight size={16} aria-hidden="true" />
            </button>
          )}
        </div>
      )}
    </>
  );
}
