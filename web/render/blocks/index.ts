// The component of each block type.
import type { ComponentType } from 'react';
import { ActionsBlock } from './ActionsBlock';
import { CalculatorBlock } from './CalculatorBlock';
import { ChartByKind } from './charts';
import { ChecklistBlock } from './ChecklistBlock';
import { ChoiceBlock } from './ChoiceBlock';
import { CalloutBlock, CompareBlock, GroupsBlock, ListBlock, StatsBlock, StepsBlock, TimelineBlock } from './display';
import { FlashcardsBlock } from './FlashcardsBlock';
import { FormBlock } from './FormBlock';
import { QuestionsBlock } from './QuestionsBlock';
import { QuizBlock } from './QuizBlock';
import { RecommendationsBlock } from './RecommendationsBlock';
import type { BlockType, RecordOf } from './records';
import { TabsBlock } from './TabsBlock';
import { VennBlock } from './VennBlock';

type BlockComponents = { [T in BlockType]: ComponentType<{ c: RecordOf<T> }> };

export const blockComponents: BlockComponents = {
  stats: StatsBlock,
  chart: ChartByKind,
  choice: ChoiceBlock,
  form: FormBlock,
  tabs: TabsBlock,
  list: ListBlock,
  timeline: TimelineBlock,
  steps: StepsBlock,
  quiz: QuizBlock,
  groups: GroupsBlock,
  venn: VennBlock,
  callout: CalloutBlock,
  actions: ActionsBlock,
  questions: QuestionsBlock,
  checklist: ChecklistBlock,
  flashcards: FlashcardsBlock,
  compare: CompareBlock,
  recommendations: RecommendationsBlock,
  calculator: CalculatorBlock,
};
