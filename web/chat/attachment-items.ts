// The cards of a message's documents and images: one per file id, in the order first seen.
import type { ContentPart } from './types';

export interface AttachmentItem {
  id: string;
  name: string;
  mediaType: string;
  transparent: boolean;
  // A data URL for an image carried in the message itself.
  inline?: string;
}

// An image part as the service may send it: from a stored file or carried inline, and, for a
// created image, how it was made.
interface ImageSourcePart {
  type: 'image';
  mediaType: string;
  source: { kind: 'file'; fileId: string } | { kind: 'base64'; data: string };
  generation?: { background?: string };
}

export function messageAttachmentItems(parts: readonly ContentPart[]): AttachmentItem[] {
  const items = new Map<string, AttachmentItem>();
  for (const part of parts) {
    if (part.type === 'file') {
      const existing = items.get(part.fileId);
      if (existing) Object.assign(existing, { name: part.fileName, mediaType: part.mediaType });
      else items.set(part.fileId, { id: part.fileId, name: part.fileName, mediaType: part.mediaType, transparent: false });
    } else if (part.type === 'image') {
      const image = part as ImageSourcePart;
      const id = image.source.kind === 'file' ? image.source.fileId : `inline-${items.size}`;
      if (items.has(id)) continue;
      const subtype = image.mediaType.split('/')[1] || 'png';
      items.set(id, {
        id,
        name: `Imagem.${subtype}`,
        mediaType: image.mediaType,
        transparent: image.generation?.background === 'transparent',
        ...(image.source.kind === 'base64' ? { inline: `data:${image.mediaType};base64,${image.source.data}` } : {}),
      });
    }
  }
  return [...items.values()];
}
