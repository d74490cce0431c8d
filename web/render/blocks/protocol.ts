// A generative block is a fenced "vebo-ui" block whose body is one JSON object with a `type`.
// The body comes from a model: it is parsed leniently, then every field is checked, cut and
// defaulted into a typed record, or the block is refused as a whole.
import { actionsRecord, choiceRecord, formRecord, questionsRecord } from './normalise-answers';
import { checklistRecord, flashcardsRecord, quizRecord, recommendationsRecord } from './normalise-activities';
import {
  calloutRecord,
  compareRecord,
  groupsRecord,
  listRecord,
  statsRecord,
  stepsRecord,
  tabsRecord,
  timelineRecord,
  vennRecord,
} from './normalise-display';
import { calculatorRecord, chartRecord } from './normalise-figures';
import type { BlockRecord, BlockType } from './records';
import { isObject, type Json } from './values';

// JSON, or on a second try with curly double quotes made straight and trailing commas removed,
// the two slips models make most; undefined when neither parses.
export function parseBlockJson(body: string): unknown {
  const trimmed = body.trim();
  try {
    return JSON.parse(trimmed);
  } catch {
    const mended = trimmed.replace(/[\u201C\u201D]/g, '"').replace(/,(\s*[}\]])/g, '$1');
    try {
      return JSON.parse(mended);
    } catch {
      return undefined;
    }
  }
}

const normalisers: { [T in BlockType]: (block: Json) => Extract<BlockRecord, { type: T }> | undefined } = {
  stats: statsRecord,
  chart: chartRecord,
  choice: choiceRecord,
  form: formRecord,
  tabs: tabsRecord,
  list: listRecord,
  timeline: timelineRecord,
  steps: stepsRecord,
  quiz: quizRecord,
  groups: groupsRecord,
  venn: vennRecord,
  callout: calloutRecord,
  actions: actionsRecord,
  questions: questionsRecord,
  checklist: checklistRecord,
  flashcards: flashcardsRecord,
  compare: compareRecord,
  recommendations: recommendationsRecord,
  calculator: calculatorRecord,
};

// The record of a parsed body, or undefined for anything that is not a valid block.
export function normaliseBlock(block: unknown): BlockRecord | undefined {
  if (!isObject(block) || typeof block.type !== 'string') return undefined;
  const type = block.type.toLowerCase();
  return Object.hasOwn(normalisers, type) ? normalisers[type as BlockType](block) : undefined;
}

export function parseGenerativeBlock(body: string): BlockRecord | undefined {
  return normaliseBlock(parseBlockJson(body));
}
