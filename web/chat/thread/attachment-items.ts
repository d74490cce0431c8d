// The cards of a message's documents and images: one per file id, in the order first seen.
import type { ContentPart } from '../../app/message-types';

export interface AttachmentItem {
  id: string;
  name: string;
  mediaType: string;
  transparent: boolean;
  // A data URL for an image carried in the message itself.
  inline?: string;
}

export function messageAttachmentItems(parts: readonly ContentPart[]): AttachmentItem[] {
  const items = new Map<string, AttachmentItem>();
  for (const part of parts) {
    if (part.type === 'file') {
      const existing = items.get(part.fileId);
      if (existing) Object.assign(existing, { name: part.fileName, mediaType: part.mediaType });
      else items.set(part.fileId, { id: part.fileId, name: part.fileName, mediaType: part.mediaType, transparent: false });
    } else if (part.type === 'image') {
      const id = part.source.kind === 'file' ? part.source.fileId : `inline-${items.size}`;
      if (items.has(id)) continue;
      const subtype = part.mediaType.split('/')[1] || 'png';
      items.set(id, {
        id,
        name: `Imagem.${subtype}`,
        mediaType: part.mediaType,
        transparent: part.generation?.background === 'transparent',
        ...(part.source.kind === 'base64' ? { inline: `data:${part.mediaType};base64,${part.source.data}` } : {}),
      });
    }
  }
  return [...items.values()];
}
