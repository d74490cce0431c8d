// The records of the blocks that are interactive without sending anything: quiz, flashcards,
// checklist and recommendations.
import { limits } from './limits';
import { entriesOf } from './normalise-display';
import type { ChecklistRecord, FlashcardsRecord, QuizQuestion, QuizRecord, RecommendationsRecord } from './records';
import { firstText, flag, isObject, list, num, optionList, text, withDefined, type Json } from './values';

export function quizRecord(block: Json): QuizRecord | undefined {
  const questions = list(entriesOf(block, block.questions), limits.perguntas, (entry): QuizQuestion | undefined => {
    if (!isObject(entry)) return undefined;
    const question = text(entry.question);
    const options = optionList(entry.options);
    const answer = num(entry.answer);
    if (question === undefined || options.length < 2 || answer === undefined) return undefined;
    // Without a right option among the options the question cannot be scored.
    const right = Math.round(answer);
    if (right < 0 || right >= options.length) return undefined;
    return withDefined({ question, options, answer: right, explanation: text(entry.explanation, 1200) });
  });
  return questions.length === 0 ? undefined : withDefined({ type: 'quiz', title: text(block.title), questions });
}

export function flashcardsRecord(block: Json): FlashcardsRecord | undefined {
  const cards = list(block.cards, limits.cartoes, (entry) => {
    if (!isObject(entry)) return undefined;
    const front = firstText(entry, ['front', 'question'], 600);
    const back = firstText(entry, ['back', 'answer'], 1200);
    return front === undefined || back === undefined ? undefined : { front, back };
  });
  return cards.length === 0 ? undefined : withDefined({ type: 'flashcards', title: text(block.title), cards });
}

export function checklistRecord(block: Json): ChecklistRecord | undefined {
  const items = list(block.items, limits.checklist, (entry) => {
    if (typeof entry === 'string') {
      const body = text(entry);
      return body === undefined ? undefined : { text: body, done: false };
    }
    if (!isObject(entry)) return undefined;
    const body = firstText(entry, ['text', 'title', 'label']);
    return body === undefined ? undefined : withDefined({ text: body, note: text(entry.note), done: flag(entry.done) });
  });
  return items.length === 0 ? undefined : withDefined({ type: 'checklist', title: text(block.title), items });
}

export function recommendationsRecord(block: Json): RecommendationsRecord | undefined {
  const items = list(block.items, limits.recomendacoes, (entry) => {
    if (!isObject(entry)) return undefined;
    const title = firstText(entry, ['title', 'name'], 120);
    if (title === undefined) return undefined;
    // A web address is no search: look the title up instead.
    const query = text(entry.query, 160);
    return withDefined({
      title,
      meta: text(entry.meta, 80),
      text: text(entry.text, 400),
      badge: text(entry.badge, 28),
      query: query === undefined || /^https?:\/\//i.test(query) ? title : query,
    });
  });
  if (items.length === 0) return undefined;
  return withDefined({
    type: 'recommendations',
    title: text(block.title),
    items,
    ranked: flag(block.ranked) ? (true as const) : undefined,
  });
}
