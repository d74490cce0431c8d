// A title for a text opened as a document: its first heading, else its first line without
// markdown marks, else "Documento".
export function titleFromText(text: string): string {
  const lines = text.split('\n');
  for (const line of lines) {
    const heading = /^#{1,3}\s+(.+)$/.exec(line);
    if (heading) return heading[1].trim().slice(0, 60);
  }
  const first = lines.find((line) => line.trim() !== '');
  const plain = first?.replace(/^[#>*\-\s`]+/, '').trim() ?? '';
  return plain !== '' ? plain.slice(0, 60) : 'Documento';
}
