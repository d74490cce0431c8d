// What a task view shows of a task's progress: steps, plan, subagents, files, sources, the browser
// thumbnail and the viewer it opens.
export { PlanList } from './PlanList';
export { SourceList } from './SourceList';
export { StepFeed } from './StepFeed';
export { SubagentList } from './SubagentList';
export { TaskFiles } from './TaskFiles';
export { TaskThumbnail, type ThumbnailState } from './TaskThumbnail';
export { TaskViewerDialog } from './TaskViewerDialog';
export { stepLineOf, type FeedLine, type StepLineData } from './step-line';
export type { WorkFile } from './task-files';
export { hostOf, shortUrl } from './urls';
export { ScreenshotLightbox } from './ScreenshotLightbox';
