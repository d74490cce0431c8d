// What the work feature does to the chat's open thread. The chat supplies it through its seam, so
// work never reaches into the chat's store and the two features depend one way only.
import type { Attachment } from '../../app/api-types';
import type { ChatMessage, ContentPart } from '../../app/message-types';

export interface ChatThreadPort {
  // The open thread, oldest message first.
  messages(): readonly ChatMessage[];
  // Shows the user's message at once, before the service answers; gives back its id.
  showPendingUser(parts: ContentPart[], conversationId: string): string;
  // Puts a conversation's messages in place of the open thread.
  setThread(conversationId: string, messages: ChatMessage[]): void;
  // Opens the conversation that answered the pending message, ending the wait.
  showAnswered(conversationId: string, messages: ChatMessage[]): void;
  // Takes the pending message back: its text and files return to the composer and the error shows.
  withdraw(messageId: string, text: string, attachments: Attachment[], error: string): void;
}
