// Labels and sizes of files, as the chat's attachments and the cloud task's files show them.

const labels: Record<string, string> = {
  'application/pdf': 'PDF',
  'application/vnd.openxmlformats-officedocument.wordprocessingml.document': 'Word',
  'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet': 'Excel',
  'application/vnd.openxmlformats-officedocument.presentationml.presentation': 'PowerPoint',
  'text/csv': 'CSV',
  'text/plain': 'Texto',
  'text/markdown': 'Markdown',
  'application/json': 'JSON',
  'image/png': 'PNG',
  'image/jpeg': 'JPEG',
  'image/svg+xml': 'SVG',
  'application/zip': 'ZIP',
};

// The media types a task file may be saved to the library as.
export const librarySavableTypes = new Set([
  'application/pdf',
  'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  'text/csv',
  'text/plain',
  'text/markdown',
  'application/json',
]);

export function mediaTypeLabel(mediaType: string, fileName?: string): string {
  if (Object.hasOwn(labels, mediaType)) return labels[mediaType];
  const extension = fileName ? /\.([A-Za-z0-9]{1,5})$/.exec(fileName) : null;
  return extension ? extension[1].toUpperCase() : 'Ficheiro';
}

const megabytes = new Intl.NumberFormat('pt-PT', { maximumFractionDigits: 1 });

export function formatFileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1_048_576) return `${Math.round(bytes / 1024)} KB`;
  return `${megabytes.format(bytes / 1_048_576)} MB`;
}
