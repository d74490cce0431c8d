// The records of the blocks that answer the assistant: a choice, a form, a survey and buttons.
import { limits } from './limits';
import type {
  ActionsRecord,
  ChoiceRecord,
  FormField,
  FormFieldKind,
  FormRecord,
  QuestionKind,
  QuestionsRecord,
  SurveyQuestion,
} from './records';
import {
  firstText,
  flag,
  isObject,
  labelled,
  list,
  oneOf,
  optionList,
  scaleRange,
  text,
  uniqueId,
  withDefined,
  type Json,
} from './values';

export function choiceRecord(block: Json): ChoiceRecord | undefined {
  const question = text(block.question) ?? text(block.title);
  const options = list(block.options, limits.opcoes, (entry) => {
    if (typeof entry === 'string') {
      const label = text(entry);
      return label === undefined ? undefined : { label };
    }
    if (!isObject(entry)) return undefined;
    const label = firstText(entry, ['label', 'value']);
    return label === undefined ? undefined : withDefined({ label, detail: text(entry.detail) });
  });
  if (question === undefined || options.length < 2) return undefined;
  return withDefined({
    type: 'choice',
    question,
    options,
    multiple: flag(block.multiple),
    submit: text(block.submit, 60) ?? 'Confirmar',
    reply: text(block.reply, 600),
  });
}

const fieldKinds: readonly FormFieldKind[] = ['text', 'number', 'textarea', 'radio', 'checkbox', 'scale'];

export function formRecord(block: Json): FormRecord | undefined {
  const used = new Set<string>();
  const fields = labelled(block.fields, limits.campos, ['label']).map(({ entry, label, position }): FormField => {
    const options = optionList(entry.options);
    let kind = oneOf(entry.kind, fieldKinds) ?? oneOf(entry.type, fieldKinds) ?? 'text';
    if ((kind === 'radio' || kind === 'checkbox') && options.length < 2) kind = 'text';
    return withDefined({
      id: uniqueId(text(entry.id, 60), `campo${position}`, position, used),
      label,
      kind,
      options,
      placeholder: text(entry.placeholder),
      unit: text(entry.unit, 16),
      required: flag(entry.required),
      ...scaleRange(entry),
    });
  });
  if (fields.length === 0) return undefined;
  return withDefined({
    type: 'form',
    title: text(block.title),
    intro: text(block.intro, 600),
    fields,
    submit: text(block.submit, 40) ?? 'Enviar respostas',
  });
}

const questionKinds: readonly QuestionKind[] = ['choice', 'multi', 'text', 'number', 'scale'];

export function questionsRecord(block: Json): QuestionsRecord | undefined {
  const used = new Set<string>();
  const raw = Array.isArray(block.questions) ? block.questions : block.fields;
  const questions = labelled(raw, limits.questionario, ['question', 'label']).map(
    ({ entry, label, position }): SurveyQuestion => {
      const options = optionList(entry.options);
      const several = options.length >= 2;
      let kind = oneOf(entry.kind, questionKinds) ?? oneOf(entry.type, questionKinds) ?? (several ? 'choice' : 'text');
      if ((kind === 'choice' || kind === 'multi') && !several) kind = 'text';
      return withDefined({
        id: uniqueId(text(entry.id, 60), `p${position}`, position, used),
        question: label,
        options,
        kind,
        other: flag(entry.other),
        optional: flag(entry.optional),
        placeholder: text(entry.placeholder),
        unit: text(entry.unit, 16),
        ...scaleRange(entry),
      });
    },
  );
  if (questions.length === 0) return undefined;
  return withDefined({
    type: 'questions',
    title: text(block.title),
    intro: text(block.intro, 600),
    questions,
    submit: text(block.submit, 40) ?? 'Enviar respostas',
  });
}

export function actionsRecord(block: Json): ActionsRecord | undefined {
  const items = list(block.items, limits.botoes, (entry) => {
    if (typeof entry === 'string') {
      const label = text(entry);
      return label === undefined ? undefined : { label, reply: label, primary: false };
    }
    if (!isObject(entry)) return undefined;
    const label = text(entry.label, 60);
    if (label === undefined) return undefined;
    return { label, reply: text(entry.reply, 600) ?? label, primary: flag(entry.primary) };
  });
  return items.length === 0 ? undefined : { type: 'actions', items };
}
