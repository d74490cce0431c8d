// An `<img>` for an image from outside: its bytes are read and checked first (checked-image.ts)
// and the element shows the checked copy. While the check runs the element has no address (it
// keeps its size and classes); an image refused by the check shows a notice in its place, an
// image that cannot be read at all takes the element's own failure path.
import { Download, ImageOff } from 'lucide-react';
import { useEffect, useRef, type ImgHTMLAttributes, type ReactNode } from 'react';
import { useCheckedImage, type ImageSource } from './checked-image';

// What the user reads where a refused image would be, with a way to save the file.
export function ImageNotice({ notice, onSave, className }: { notice: string; onSave?: () => void; className?: string }) {
  return (
    <span className={className ? `vb-imagem-recusada ${className}` : 'vb-imagem-recusada'} role="status">
      <ImageOff size={16} aria-hidden />
      <span>{notice}</span>
      {onSave && (
        <button
          type="button"
          className="vb-work-botao"
          onClick={(event) => {
            event.stopPropagation();
            onSave();
          }}
        >
          <Download size={14} aria-hidden /> Descarregar
        </button>
      )}
    </span>
  );
}

export interface CheckedImgProps extends Omit<ImgHTMLAttributes<HTMLImageElement>, 'src' | 'onError'> {
  source: ImageSource | null;
  // In place of a refused image (its notice and, when the whole file was read, its bytes); by
  // default the notice alone. Null takes the failure path instead (small icons).
  refused?: ((notice: string, blob: Blob | null) => ReactNode) | null;
  // While the check runs; by default the element without an address.
  pending?: ReactNode;
  // When the image cannot be read or drawn; by default the element without an address.
  fallback?: ReactNode;
  onFail?(): void;
}

export function CheckedImg({ source, refused, pending, fallback, onFail, ...shown }: CheckedImgProps) {
  // Read at once, lazy or not: the engine's own lazy loading still holds back the drawing.
  const image = useCheckedImage(source);
  const failed = image.state === 'failed' || (image.state === 'refused' && refused === null);
  const fail = useRef(onFail);
  fail.current = onFail;
  useEffect(() => {
    if (failed) fail.current?.();
  }, [failed]);

  if (image.state === 'shown') return <img {...shown} src={image.url} onError={onFail} />;
  if (image.state === 'refused' && refused !== null) return <>{refused ? refused(image.notice, image.blob) : <ImageNotice notice={image.notice} />}</>;
  if (image.state === 'loading' && pending !== undefined) return <>{pending}</>;
  if (failed && fallback !== undefined) return <>{fallback}</>;
  // No alternative text yet: the engine would draw it while the check runs.
  return <img {...shown} alt="" />;
}
