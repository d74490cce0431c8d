// The typed records of the generative blocks, one per type, as the normaliser leaves them: every
// field checked, cut to its limit and defaulted. Field names are the JSON keys of the protocol.
import type { FormulaNode } from './formula';

export const iconNames = [
  'heart', 'moon', 'sun', 'activity', 'calendar', 'dumbbell', 'food', 'coffee', 'clock', 'book', 'target',
  'check', 'alert', 'info', 'star', 'flame', 'drop', 'money', 'chart', 'map', 'home', 'bulb',
] as const;
export type IconName = (typeof iconNames)[number];

export const colourNames = ['blue', 'green', 'amber', 'red', 'purple', 'teal', 'pink', 'gray'] as const;
export type ColourName = (typeof colourNames)[number];

// A row of `list` and of a tab.
export interface ItemRecord {
  title: string;
  icon?: IconName;
  text?: string;
}

export interface StatsRecord {
  type: 'stats';
  title?: string;
  items: { label: string; value: string; note?: string; progress?: number; tone?: 'good' | 'warn' | 'bad' }[];
  note?: string;
}

export interface ChartSeries {
  name?: string;
  values: number[];
}

export interface ChartRecord {
  type: 'chart';
  title?: string;
  labels: string[];
  series: ChartSeries[];
  kind: 'bar' | 'line' | 'donut';
  unit?: string;
  note?: string;
}

export interface ChoiceRecord {
  type: 'choice';
  question: string;
  options: { label: string; detail?: string }[];
  multiple: boolean;
  submit: string;
  reply?: string;
}

export type FormFieldKind = 'text' | 'number' | 'textarea' | 'radio' | 'checkbox' | 'scale';

export interface FormField {
  id: string;
  label: string;
  kind: FormFieldKind;
  options: string[];
  placeholder?: string;
  unit?: string;
  required: boolean;
  min: number;
  max: number;
}

export interface FormRecord {
  type: 'form';
  title?: string;
  intro?: string;
  fields: FormField[];
  submit: string;
}

export interface TabRecord {
  label: string;
  sublabel?: string;
  group?: string;
  items: ItemRecord[];
  text?: string;
}

export interface TabsRecord {
  type: 'tabs';
  tabs: TabRecord[];
  style: 'pills' | 'days';
  copy: boolean;
}

export interface ListRecord {
  type: 'list';
  title?: string;
  items: ItemRecord[];
}

export interface TimelineRecord {
  type: 'timeline';
  title?: string;
  items: { title: string; label?: string; text?: string; status?: 'done' | 'current' | 'next' }[];
}

export interface StepsRecord {
  type: 'steps';
  title?: string;
  steps: { title: string; text: string }[];
}

export interface QuizQuestion {
  question: string;
  options: string[];
  answer: number;
  explanation?: string;
}

export interface QuizRecord {
  type: 'quiz';
  title?: string;
  questions: QuizQuestion[];
}

export interface GroupsRecord {
  type: 'groups';
  groups: { label: string; color: ColourName; items: string[] }[];
  caption?: string;
}

export type VennHighlight = 'intersection' | 'union' | 'only-a' | 'only-b' | 'a' | 'b' | 'none';

export interface VennRecord {
  type: 'venn';
  sets: [string, string];
  diagrams: { highlight: VennHighlight; label?: string; caption?: string }[];
}

export interface CalloutRecord {
  type: 'callout';
  title?: string;
  text: string;
  tone: 'info' | 'tip' | 'warning' | 'success';
}

export interface ActionsRecord {
  type: 'actions';
  items: { label: string; reply: string; primary: boolean }[];
}

export type QuestionKind = 'choice' | 'multi' | 'text' | 'number' | 'scale';

export interface SurveyQuestion {
  id: string;
  question: string;
  options: string[];
  kind: QuestionKind;
  other: boolean;
  optional: boolean;
  placeholder?: string;
  unit?: string;
  min: number;
  max: number;
}

export interface QuestionsRecord {
  type: 'questions';
  title?: string;
  intro?: string;
  questions: SurveyQuestion[];
  submit: string;
}

export interface ChecklistRecord {
  type: 'checklist';
  title?: string;
  items: { text: string; note?: string; done: boolean }[];
}

export interface FlashcardsRecord {
  type: 'flashcards';
  title?: string;
  cards: { front: string; back: string }[];
}

export interface CompareOption {
  name: string;
  badge?: string;
  price?: string;
  summary?: string;
  pros: string[];
  cons: string[];
  recommended: boolean;
}

export interface CompareRecord {
  type: 'compare';
  title?: string;
  options: CompareOption[];
  note?: string;
}

export interface RecommendationItem {
  title: string;
  meta?: string;
  text?: string;
  badge?: string;
  query: string;
}

export interface RecommendationsRecord {
  type: 'recommendations';
  title?: string;
  items: RecommendationItem[];
  ranked?: true;
}

export interface CalculatorInput {
  id: string;
  label: string;
  min: number;
  max: number;
  step: number;
  value: number;
  unit?: string;
  prefix?: string;
}

export interface CalculatorOutput {
  label: string;
  formula: string;
  // The parsed formula, kept so that it is parsed once.
  tree: FormulaNode;
  id?: string;
  decimals: number;
  unit?: string;
  prefix?: string;
  emphasis: boolean;
}

export interface CalculatorRecord {
  type: 'calculator';
  title?: string;
  inputs: CalculatorInput[];
  outputs: CalculatorOutput[];
  note?: string;
}

export type BlockRecord =
  | StatsRecord
  | ChartRecord
  | ChoiceRecord
  | FormRecord
  | TabsRecord
  | ListRecord
  | TimelineRecord
  | StepsRecord
  | QuizRecord
  | GroupsRecord
  | VennRecord
  | CalloutRecord
  | ActionsRecord
  | QuestionsRecord
  | ChecklistRecord
  | FlashcardsRecord
  | CompareRecord
  | RecommendationsRecord
  | CalculatorRecord;

export type BlockType = BlockRecord['type'];

export type RecordOf<T extends BlockType> = Extract<BlockRecord, { type: T }>;
