// Labels, sizes and kinds of attached and created files (the cloud task views use them too).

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

// A file of a work task, as its views read it.
export interface WorkFileRecord {
  mime?: string;
  previa?: { pdf?: unknown; paginas?: unknown[] } | null;
}

const previewableImages = new Set(['image/png', 'image/jpeg', 'image/gif', 'image/webp']);

export function isPreviewableImage(file: WorkFileRecord): boolean {
  return previewableImages.has(file.mime ?? '');
}

export function hasWorkFilePreview(file: WorkFileRecord): boolean {
  return Boolean(file.previa?.pdf) || (file.previa?.paginas?.length ?? 0) > 0 || isPreviewableImage(file);
}
