// A survey, one question per page, then a review page from which the answers are sent as one
// message. A single-choice or scale answer moves on by itself after a short pause.
import { useId } from 'react';
import { BlockTitle } from './frame';
import { useBlockSend } from './interaction';
import type { RecordOf } from './records';
import { QuestionPage, SurveyReview, SurveySummary } from './survey-pages';
import { useSurvey } from './use-survey';

export { autoAdvanceMs, surveyAnswer } from './use-survey';

export function QuestionsBlock({ c }: { c: RecordOf<'questions'> }) {
  const { pode, enviado, ativo, enviar } = useBlockSend();
  const survey = useSurvey(c.questions);
  const questionId = useId();
  return (
    <section className="vb-ui vb-ui-questions">
      <BlockTitle title={c.title} />
      {!ativo || enviado ? (
        <SurveySummary c={c} survey={survey} sent={enviado} />
      ) : survey.page >= survey.count ? (
        <SurveyReview c={c} survey={survey} canSend={pode} onSend={enviar} />
      ) : (
        <QuestionPage c={c} survey={survey} labelId={`${questionId}-${survey.page}`} />
      )}
    </section>
  );
}
