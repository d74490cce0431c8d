import type { ChatMessage } from '../../app/message-types';
import { extractDocumentOffer, extractSuggestions } from '../assistant-text';

// The suggestions of a finished last reply (at most three), unless it offers a document.
export function followUps(last: ChatMessage | undefined, busy: boolean): string[] {
  if (busy || !last || last.role !== 'assistant' || last.status !== 'complete') return [];
  if (extractDocumentOffer(last.text).doc) return [];
  return extractSuggestions(last.text).suggestions.slice(0, 3);
}

export function FollowUpSuggestions({ suggestions, onPick }: { suggestions: string[]; onPick(text: string): void }) {
  if (suggestions.length === 0) return null;
  return (
    <div className="vb-chips vb-sugg" role="group" aria-label="Sugestões">
      {suggestions.map((text) => (
        <button key={text} type="button" className="vb-chip" onClick={() => onPick(text)}>
          {text}
        </button>
      ))}
    </div>
  );
}
