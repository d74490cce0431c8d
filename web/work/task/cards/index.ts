// The cards through which the user steers a cloud task, and the session's audit log.
export { PendingActionCard, type CardDecision } from './PendingActionCard';
export { McpCallBlock } from './McpCallBlock';
export { ArgumentsView } from './ArgumentsView';
export { QuestionCard } from './QuestionCard';
export { PlanApprovalCard } from './PlanApprovalCard';
export { ScheduleProposalCard } from './ScheduleProposalCard';
export { ResultActions } from './ResultActions';
export { AuditLog } from './AuditLog';
