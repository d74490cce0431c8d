// The service names a new conversation "New chat".
export function isDefaultTitle(title: string | null | undefined): boolean {
  const trimmed = title?.trim() ?? '';
  return trimmed === '' || trimmed === 'New chat';
}

export function displayTitle(title: string | null | undefined): string {
  return isDefaultTitle(title) ? 'Nova conversa' : (title as string);
}
