import type { ConversationSummary } from '../../app/api-types';

type Change = Partial<ConversationSummary>;

interface Entry {
  change: Change;
  // How many lists had been asked for when the service accepted the change; null while it is out.
  acceptedAt: number | null;
}

// Field changes made on this screen, laid over every list that arrives until a list asked for after
// the service accepted them does: a list asked for earlier still holds the old values and would put
// them back (a rename undone by the list the last navigation asked for).
export class LocalChanges {
  private readonly entries = new Map<string, Entry>();
  private asked = 0;

  // Counts a list request; the number it returns goes back to `overlay` with its answer.
  ask(): number {
    return ++this.asked;
  }

  // Records a change and returns what to call when the service accepts it or refuses it.
  record(id: string, change: Change): { accepted(): void; refused(): void } {
    const entry: Entry = { change: { ...this.entries.get(id)?.change, ...change }, acceptedAt: null };
    this.entries.set(id, entry);
    return {
      accepted: () => {
        entry.acceptedAt = this.asked;
      },
      refused: () => {
        if (this.entries.get(id) === entry) this.entries.delete(id);
      },
    };
  }

  // The list with the changes still in force laid over it. `askedAs` is the number `ask` gave the
  // request, when known: a list asked for after a change was accepted is the truth about it.
  overlay(list: readonly ConversationSummary[], askedAs?: number): readonly ConversationSummary[] {
    if (this.entries.size === 0) return list;
    return list.map((conversation) => {
      const entry = this.entries.get(conversation.id);
      if (!entry) return conversation;
      const accepted = entry.acceptedAt !== null;
      const fresh = accepted && askedAs !== undefined && askedAs > entry.acceptedAt!;
      const agrees = Object.entries(entry.change).every(([key, value]) => conversation[key as keyof ConversationSummary] === value);
      if (fresh || (accepted && agrees)) {
        this.entries.delete(conversation.id);
        return conversation;
      }
      return agrees ? conversation : { ...conversation, ...entry.change };
    });
  }
}
