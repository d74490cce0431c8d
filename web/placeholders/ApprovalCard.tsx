// Placeholder of the task agent's approval card: the final props; no action ever waits yet.
// The task automation replaces this module.
export function ApprovalCard(_props: { inline?: boolean }) {
  return null;
}
