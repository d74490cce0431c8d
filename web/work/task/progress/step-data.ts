// The texts of a tool result's data blocks, apart from their drawing so they can be checked alone.

const previewLines = 10;
const previewChars = 1_500;

// The first ten lines of a command (with a count of the rest), then at most 1,500 characters.
export function commandPreview(command: string): string {
  const lines = command.split('\n');
  let preview = lines.slice(0, previewLines).join('\n');
  if (lines.length > previewLines) preview += `\n… (+${lines.length - previewLines} linhas)`;
  return preview.length > previewChars ? `${preview.slice(0, previewChars)}…` : preview;
}

// "python" for a script fed to python3 on its standard input, else "$ " and the first line.
export function commandLabel(command: string, language: unknown): string {
  const first = command.split('\n')[0];
  return language === 'python' && first.startsWith('python3 <<') ? 'python' : `$ ${first}`;
}

export function commandState(data: { codigo?: unknown; tempoEsgotado?: unknown }): string {
  if (data.tempoEsgotado === true) return 'tempo esgotado';
  if (typeof data.codigo !== 'number') return '';
  return data.codigo === 0 ? 'ok' : `código ${data.codigo}`;
}

export function failedCommand(data: { codigo?: unknown }): boolean {
  return typeof data.codigo === 'number' && data.codigo !== 0;
}

// Seconds with one decimal and a decimal comma: 1234 ms reads "1,2 s".
export function secondsText(ms: number): string {
  return `${(ms / 1_000).toFixed(1).replace('.', ',')} s`;
}

const listOf = (value: unknown): Record<string, unknown>[] =>
  Array.isArray(value) ? value.filter((item): item is Record<string, unknown> => !!item && typeof item === 'object') : [];

export const searchResults = (data: Record<string, unknown>) => listOf(data.resultados);
export const listedFiles = (data: Record<string, unknown>) => listOf(data.ficheiros);

// Whether a data block draws anything, so a line only folds when there is something to unfold.
export function hasDataBlock(data: Record<string, unknown> | undefined): boolean {
  switch (data?.tipo) {
    case 'comando':
    case 'pagina':
      return true;
    case 'pesquisa':
    case 'biblioteca':
      return searchResults(data).length > 0;
    case 'ficheiros':
      return listedFiles(data).length > 0;
    default:
      return false;
  }
}
