// Decomposed, without combining marks, in lower case: "seguranca" finds "Segurança".
export function foldSettingsText(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

export interface SearchableItem {
  label: string;
  alias?: string;
  group?: string;
}

export function filterSettingsItems<T extends SearchableItem>(items: readonly T[], search: string): T[] {
  const wanted = foldSettingsText(search.trim());
  if (wanted === '') return [...items];
  return items.filter((item) => foldSettingsText(`${item.label} ${item.alias ?? ''} ${item.group ?? ''}`).includes(wanted));
}
