// A task file's image (the file itself or a page image of it): read with the byte bound and
// checked before it is drawn; past the bounds, a notice in its place.
import { ImageOff } from 'lucide-react';
import type { ReactNode } from 'react';
import { bytesSource } from '../../../app/ui/checked-image';
import { CheckedImg, ImageNotice } from '../../../app/ui/CheckedImg';
import type { WorkGroup } from '../../client/work-group';

export interface FileImageProps {
  api: Pick<WorkGroup, 'fileBlob'>;
  path: string;
  className: string;
  alt: string;
  // While the file loads, and when it cannot be read or drawn.
  pending: ReactNode;
  fallback: ReactNode;
  // The notice's way to save the file; none where the image sits inside a button.
  onSave?: () => void;
  // A thumbnail too small for the notice's text: an icon that says it.
  compact?: boolean;
}

export function FileImage({ api, path, className, alt, pending, fallback, onSave, compact = false }: FileImageProps) {
  const { fileBlob } = api;
  if (!fileBlob) return <>{fallback}</>;
  return (
    <CheckedImg
      source={bytesSource(path, (maxBytes) => fileBlob(path, maxBytes))}
      className={className}
      alt={alt}
      draggable={false}
      pending={pending}
      fallback={fallback}
      refused={(notice) => (compact ? <ImageOff size={18} className="vb-ficheiro-falhou" role="img" aria-label={notice} /> : <ImageNotice notice={notice} onSave={onSave} />)}
    />
  );
}
