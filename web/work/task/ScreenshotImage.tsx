// A task's screenshot, as the service sends it (base64), checked before it is drawn: past the
// bounds a notice stands in its place, with a way to save the picture.
import { useOptionalPlatform } from '../../app/providers';
import { base64Source } from '../../app/ui/checked-image';
import { CheckedImg, ImageNotice } from '../../app/ui/CheckedImg';
import { toast } from '../../app/ui/toast';
import { saveWorkFile } from './save-work-file';

export interface ScreenshotImageProps {
  // Base64 JPEG.
  screenshot: string;
  alt: string;
  className?: string;
  draggable?: boolean;
  // False where the picture sits inside a control of its own (a button), which a notice's save
  // button cannot go in.
  saveable?: boolean;
}

// Saves a picture of the task the user could not see, through the platform's save dialog.
export function useSavePicture(): (blob: Blob, name: string) => void {
  const platform = useOptionalPlatform();
  return (blob, name) => void saveWorkFile(blob, name, platform).catch(() => toast.error('Não foi possível guardar o ficheiro. Tenta novamente.'));
}

export function ScreenshotImage({ screenshot, saveable = true, ...shown }: ScreenshotImageProps) {
  const save = useSavePicture();
  return (
    <CheckedImg
      source={base64Source(screenshot)}
      {...shown}
      refused={(notice, blob) => <ImageNotice notice={notice} onSave={saveable && blob ? () => save(blob, 'captura.jpg') : undefined} />}
    />
  );
}
