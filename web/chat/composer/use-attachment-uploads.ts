import { useRef, useState } from 'react';
import type { Attachment } from '../../app/api-types';
import { useTransport } from '../../app/providers';
import { messageOf } from '../../app/ui/text';

export interface Upload {
  id: string;
  nome: string;
}

export interface AttachmentUploadOptions {
  conversationId?: string;
  supportsVision: boolean;
  // The composer's error line: cleared when a batch starts, set when a file is refused or fails.
  onError(text: string | null): void;
}

function temporaryId(): string {
  return `a-subir-${Date.now()}-${Math.random().toString(36).slice(2, 7).padEnd(5, '0')}`;
}

function createPreview(file: File): string | null {
  return typeof URL.createObjectURL === 'function' ? URL.createObjectURL(file) : null;
}

function revokePreview(url: string | undefined): void {
  if (url && typeof URL.revokeObjectURL === 'function') URL.revokeObjectURL(url);
}

function without<T>(record: Record<string, T>, id: string): Record<string, T> {
  const { [id]: _dropped, ...rest } = record;
  return rest;
}

// The composer's attachments: the uploaded records, the uploads still running, and a local
// preview of each image, keyed first by the upload's temporary id and then by the record's id.
export function useAttachmentUploads({ conversationId, supportsVision, onError }: AttachmentUploadOptions) {
  const transport = useTransport();
  const [attachments, setAttachments] = useState<Attachment[]>([]);
  const [uploads, setUploads] = useState<Upload[]>([]);
  const [previews, setPreviews] = useState<Record<string, string>>({});
  const previewsRef = useRef(previews);
  previewsRef.current = previews;

  // Each file of a batch is uploaded in turn; a refused image or a failed upload leaves the rest going.
  const addFiles = async (files: File[]) => {
    onError(null);
    for (const file of files) {
      const isImage = file.type.startsWith('image/');
      if (isImage && !supportsVision) {
        onError('Não é possível processar imagens de momento.');
        continue;
      }
      const id = temporaryId();
      const preview = isImage ? createPreview(file) : null;
      if (preview) setPreviews((was) => ({ ...was, [id]: preview }));
      setUploads((was) => [...was, { id, nome: file.name }]);
      try {
        const attachment = await transport.upload(file, conversationId);
        setPreviews((was) => {
          if (!(id in was)) return was;
          const { [id]: moved, ...rest } = was;
          return { ...rest, [attachment.id]: moved };
        });
        setAttachments((was) => [...was, attachment]);
      } catch (failure) {
        revokePreview(preview ?? undefined);
        setPreviews((was) => without(was, id));
        onError(messageOf(failure, 'falha no upload'));
      } finally {
        setUploads((was) => was.filter((upload) => upload.id !== id));
      }
    }
  };

  const remove = (id: string) => {
    revokePreview(previewsRef.current[id]);
    setPreviews((was) => without(was, id));
    setAttachments((was) => was.filter((attachment) => attachment.id !== id));
  };

  // Attachments of a message handed back go first, without repeating one the composer holds.
  const takeBack = (handedBack: Attachment[]) =>
    setAttachments((was) => [...handedBack.filter((a) => !was.some((b) => b.id === a.id)), ...was]);

  // After a send: the sent attachments leave the composer with their previews.
  const clearSent = (sent: Attachment[]) => {
    for (const attachment of sent) revokePreview(previewsRef.current[attachment.id]);
    setPreviews((was) => Object.fromEntries(Object.entries(was).filter(([id]) => !sent.some((a) => a.id === id))));
    setAttachments([]);
  };

  return { attachments, uploads, previews, uploading: uploads.length > 0, addFiles, remove, takeBack, clearSent };
}
