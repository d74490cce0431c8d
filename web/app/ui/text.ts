// Lower case without diacritics, for matching typed searches.
export function foldText(text: string): string {
  return text.normalize('NFD').replace(/\p{Diacritic}/gu, '').toLowerCase();
}

export function initialsOf(nameOrEmail: string): string {
  const initials = nameOrEmail
    .split(/[\s@.]+/u)
    .map((piece) => piece.match(/\p{L}/u)?.[0])
    .filter((letter): letter is string => letter !== undefined)
    .slice(0, 2)
    .map((letter) => letter.toUpperCase())
    .join('');
  return initials || '?';
}

const providerLabels: Record<string, string> = {
  apple: 'Apple',
  google: 'Google',
  'microsoft-entra-id': 'Microsoft',
  github: 'GitHub',
};

export function providerLabel(id: string): string {
  return Object.hasOwn(providerLabels, id) ? providerLabels[id] : id;
}

// An error's own message when it says anything, else the fallback.
export function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message.trim() !== '' ? error.message : fallback;
}
