// The documents of the library page: their sizes, states and search.

export interface LibraryDocument {
  id: string;
  title: string;
  fileAsset: { fileName: string; bytes: number };
  status: string;
  chunkCount: number;
  createdAt: string;
  conversationId?: string;
}

export const documentStatusLabels: Record<string, string> = {
  pending: 'na fila',
  parsing: 'a ler',
  chunking: 'a partir',
  embedding: 'a indexar',
  ready: 'indexado',
  failed: 'falhou',
};

export function statusLabel(status: string): string {
  return Object.hasOwn(documentStatusLabels, status) ? documentStatusLabels[status] : status;
}

const mebibyte = 1_048_576;

export function sizeText(bytes: number): string {
  if (bytes > mebibyte) return `${(bytes / mebibyte).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

export function matchesSearch(document: LibraryDocument, search: string): boolean {
  const haystack = `${document.title} ${document.fileAsset.fileName}`.toLocaleLowerCase('pt-PT');
  return haystack.includes(search.toLocaleLowerCase('pt-PT'));
}

export function metaLine(document: LibraryDocument): string {
  const parts = [sizeText(document.fileAsset.bytes)];
  if (document.status === 'ready') parts.push(`${document.chunkCount} excertos`);
  parts.push(new Date(document.createdAt).toLocaleDateString('pt-PT'));
  return parts.join(' · ');
}
