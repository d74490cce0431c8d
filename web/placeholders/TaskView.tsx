// Placeholder of a work task's view in a reply: the final props; for now the reply's text.
// The task automation replaces this module.
export interface TaskViewProps {
  id: string;
  fallback: string;
  aoVivo?: boolean;
}

export function TaskView({ fallback }: TaskViewProps) {
  return <p>{fallback}</p>;
}
