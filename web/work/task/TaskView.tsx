// Stand-in: a work task's view in a reply, with its final props; it shows the reply's text.
export interface TaskViewProps {
  id: string;
  fallback: string;
  aoVivo?: boolean;
}

export function TaskView({ fallback }: TaskViewProps) {
  return <p>{fallback}</p>;
}
