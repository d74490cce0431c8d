// PLACEHOLDER for the feedback buttons and their report sheet, which arrive with their own issue
// and replace this module (same export, same props). Until then a reply shows no rating buttons.
export interface FeedbackButtonsProps {
  messageId: string;
  onFeedback(body: Record<string, unknown>): Promise<unknown>;
  // Grows each time "Denunciar resposta" is chosen; the buttons then open their report sheet.
  pedidoDeDenuncia?: number;
}

export function FeedbackButtons(_props: FeedbackButtonsProps) {
  return null;
}
