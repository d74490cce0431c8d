// Sets a field's value as typing would, so that the component that owns it sees the change.
export function setFieldValue(field: HTMLInputElement | HTMLTextAreaElement | null | undefined, text: string): void {
  if (!field) return;
  const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, 'value')?.set?.call(field, text);
  field.dispatchEvent(new Event('input', { bubbles: true }));
  field.focus();
  try {
    field.setSelectionRange(text.length, text.length);
  } catch {
    // some input types have no caret
  }
}
