// Stand-in: the task agent's approval card, with its final props; no action ever waits yet.
export function ApprovalCard(_props: { inline?: boolean }) {
  return null;
}
