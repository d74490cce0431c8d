// The task's last screenshot, enlarged; a click anywhere, Escape or "Fechar" closes it.
import { ModalSheet } from '../../../app/ui/ModalSheet';
import { ScreenshotImage } from '../ScreenshotImage';

export function ScreenshotLightbox({ screenshot, onClose }: { screenshot: string; onClose(): void }) {
  return (
    <ModalSheet open onClose={onClose} label="Captura do browser ampliada" head={false} className="vb-captura-ampliada" veilClassName="vb-lightbox-veil">
      <div className="vb-captura-ampliada-corpo" onClick={onClose}>
        <ScreenshotImage screenshot={screenshot} alt="Captura do browser VeboWork" />
        <button type="button" className="vb-work-botao" onClick={onClose}>
          Fechar
        </button>
      </div>
    </ModalSheet>
  );
}
