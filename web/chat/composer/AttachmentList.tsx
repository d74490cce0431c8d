import type { Attachment } from '../../app/api-types';
import { AttachmentChip } from './AttachmentChip';
import type { Upload } from './use-attachment-uploads';

export interface AttachmentListProps {
  attachments: readonly Attachment[];
  uploads: readonly Upload[];
  previews: Readonly<Record<string, string>>;
  onRemove(id: string): void;
}

// The chips above the text: the uploaded attachments, then the uploads still running.
export function AttachmentList({ attachments, uploads, previews, onRemove }: AttachmentListProps) {
  if (attachments.length === 0 && uploads.length === 0) return null;
  return (
    <div className="vb-anexos" role="list" aria-label="Anexos">
      {attachments.map((attachment) => (
        <AttachmentChip
          key={attachment.id}
          nome={attachment.fileName}
          previewUrl={previews[attachment.id]}
          documento={!!attachment.documentId}
          onRemove={() => onRemove(attachment.id)}
        />
      ))}
      {uploads.map((upload) => (
        <AttachmentChip key={upload.id} nome={upload.nome} previewUrl={previews[upload.id]} aSubir />
      ))}
    </div>
  );
}
