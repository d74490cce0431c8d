// Stand-in: the feedback buttons and their report sheet, with their final export and props; a reply
// shows no rating buttons.
export interface FeedbackButtonsProps {
  messageId: string;
  onFeedback(body: Record<string, unknown>): Promise<unknown>;
  // Grows each time "Denunciar resposta" is chosen; the buttons then open their report sheet.
  pedidoDeDenuncia?: number;
}

export function FeedbackButtons(_props: FeedbackButtonsProps) {
  return null;
}
