// The task's browser in small: its last screenshot (or a compact button without one) with a badge
// saying whether it is live, waits for the user, is controlled by the user or has finished.
import { Earth, Hand, History } from 'lucide-react';
import { ScreenshotImage } from '../ScreenshotImage';
import { shortUrl } from './urls';

export type ThumbnailState = 'ao-vivo' | 'precisa' | 'tu' | 'terminada';

const thumbnailLabels: Record<ThumbnailState, string> = {
  'ao-vivo': 'Ao vivo',
  precisa: 'Precisa de ti',
  tu: 'Estás a controlar',
  terminada: 'Ver o que o agente fez',
};

export interface TaskThumbnailProps {
  // Base64 JPEG.
  screenshot?: string | null;
  url?: string;
  estado: ThumbnailState;
  onOpen(): void;
}

function thumbnailName(estado: ThumbnailState): string {
  return estado === 'terminada'
    ? 'Ver o que o agente fez no browser, em ecrã inteiro'
    : `Abrir o browser da tarefa em ecrã inteiro (${thumbnailLabels[estado].toLowerCase()})`;
}

const LiveDot = () => <span className="vb-live-dot" aria-hidden />;

export function TaskThumbnail({ screenshot, url = '', estado, onOpen }: TaskThumbnailProps) {
  const label = thumbnailLabels[estado];
  if (screenshot) {
    return (
      <button type="button" className="vb-miniatura" data-estado={estado} aria-label={thumbnailName(estado)} onClick={onOpen}>
        <ScreenshotImage screenshot={screenshot} alt="" draggable={false} saveable={false} />
        <span className="vb-miniatura-selo">
          {estado === 'terminada' ? <History size={13} aria-hidden /> : estado === 'ao-vivo' ? <LiveDot /> : <Hand size={13} aria-hidden />}
          {label}
        </span>
        {url && <span className="vb-miniatura-url">{shortUrl(url, 44)}</span>}
      </button>
    );
  }
  return (
    <button type="button" className="vb-miniatura is-compacta" data-estado={estado} aria-label={thumbnailName(estado)} onClick={onOpen}>
      {estado === 'terminada' ? <History size={14} aria-hidden /> : <Earth size={14} aria-hidden />}
      {estado === 'ao-vivo' ? (
        <>
          <LiveDot />
          Browser ao vivo
        </>
      ) : (
        label
      )}
      {url && <span className="vb-miniatura-url">{shortUrl(url, 36)}</span>}
    </button>
  );
}
