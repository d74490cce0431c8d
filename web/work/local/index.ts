// What the root and the code workspace use of the local browser-task agent.
export { ApprovalCard } from './ApprovalCard';
export { LocalWorkPanel, type LocalWorkPanelProps } from './LocalWorkPanel';
export { LocalWorkProvider, useLocalWork } from './LocalWorkProvider';
