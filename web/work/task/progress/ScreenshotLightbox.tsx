// The task's last screenshot, enlarged; a click anywhere, Escape or "Fechar" closes it.
import { ModalSheet } from '../../../app/ui/ModalSheet';

export function ScreenshotLightbox({ screenshot, onClose }: { screenshot: string; onClose(): void }) {
  return (
    <ModalSheet open onClose={onClose} label="Captura do browser ampliada" head={false} className="vb-captura-ampliada" veilClassName="vb-lightbox-veil">
      <div className="vb-captura-ampliada-corpo" onClick={onClose}>
        <img src={`data:image/jpeg;base64,${screenshot}`} alt="Captura do browser VeboWork" />
        <button type="button" className="vb-work-botao" onClick={onClose}>
          Fechar
        </button>
      </div>
    </ModalSheet>
  );
}
