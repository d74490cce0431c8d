// A survey's answers and the page it shows. A single-choice or scale answer moves on by itself
// after a short pause, which any other change of page cancels.
import { useEffect, useRef, useState } from 'react';
import { joinList } from './interaction';
import type { SurveyQuestion } from './records';

// The pause before a single-choice or scale answer moves to the next page.
export const autoAdvanceMs = 220;
// The entry of the "other" option, whose answer is the free text typed beside it.
export const otherEntry = '__outra__';

type Answers = Record<string, string | string[]>;
type FreeTexts = Record<string, string>;

// An answer's text, with the free text in place of the "other" entry and the unit of a figure.
export function surveyAnswer(question: SurveyQuestion, answers: Answers, others: FreeTexts): string {
  const raw = answers[question.id];
  const free = (others[question.id] ?? '').trim();
  const text = Array.isArray(raw)
    ? joinList(raw.map((entry) => (entry === otherEntry ? free : entry)).filter((entry) => entry.trim() !== ''))
    : (raw === otherEntry ? free : (raw ?? '')).trim();
  const figure = question.kind === 'number' || question.kind === 'scale';
  return text !== '' && figure && question.unit ? `${text} ${question.unit}` : text;
}

export function useSurvey(questions: SurveyQuestion[]) {
  const [page, setPage] = useState(0);
  const [answers, setAnswers] = useState<Answers>({});
  const [others, setOthers] = useState<FreeTexts>({});
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const count = questions.length;
  const answerText = (q: SurveyQuestion) => surveyAnswer(q, answers, others);

  // A pending move forward is dropped when the page changes by other means or the block goes.
  useEffect(() => () => clearTimeout(timer.current), [page]);

  const next = () => setPage((p) => Math.min(p + 1, count));
  const nextSoon = () => {
    clearTimeout(timer.current);
    timer.current = setTimeout(next, autoAdvanceMs);
  };
  const answer = (id: string, value: string | string[]) => setAnswers((now) => ({ ...now, [id]: value }));

  // A multiple choice toggles the option; a single one replaces the answer and moves on, unless
  // the option is "other", whose text is still to be typed.
  const pick = (q: SurveyQuestion, option: string) => {
    const raw = answers[q.id];
    if (q.kind === 'multi') {
      const list = Array.isArray(raw) ? raw : [];
      answer(q.id, list.includes(option) ? list.filter((o) => o !== option) : [...list, option]);
      return;
    }
    answer(q.id, option);
    if (option !== otherEntry) nextSoon();
    else clearTimeout(timer.current);
  };

  return {
    page,
    count,
    answers,
    others,
    answerText,
    complete: questions.every((q) => q.optional || answerText(q) !== ''),
    next,
    back: () => setPage(page - 1),
    goTo: setPage,
    answer,
    pick,
    rate: (q: SurveyQuestion, value: string) => {
      answer(q.id, value);
      nextSoon();
    },
    writeOther: (id: string, text: string) => setOthers((now) => ({ ...now, [id]: text })),
  };
}

export type Survey = ReturnType<typeof useSurvey>;
