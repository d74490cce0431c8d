// A list answer keeps no more items than were asked for: a service that ignores the limit it was
// given must not make the page hold (and draw) every item it sent. The user is told, once a while,
// that part of an answer was left out.
import { toast } from './ui/toast';

// Kept from a list asked for whole (the conversations at start-up): far more than anyone has.
export const keptUnasked = 10_000;

export const refusedItemsText = 'O serviço enviou mais itens do que os pedidos: os restantes foram ignorados.';

const quietMs = 10_000;
let lastToldAt = -Infinity;

function tellRefused(): void {
  const now = Date.now();
  if (now - lastToldAt < quietMs) return;
  lastToldAt = now;
  toast.error(refusedItemsText);
}

// The first `asked` items of `items` (anything not a list is left as it is).
export function keepAsked<T>(items: T[], asked: number): T[] {
  if (!Array.isArray(items) || !(asked >= 0) || items.length <= asked) return items;
  tellRefused();
  return items.slice(0, asked);
}
