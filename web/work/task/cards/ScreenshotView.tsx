// Where on the page the action lands: the screenshot with the target's box drawn over it, and the
// same picture enlarged in a dialog on request.
import { useState } from 'react';
import { ModalSheet } from '../../../app/ui/ModalSheet';
import { ScreenshotImage } from '../ScreenshotImage';

type Box = [number, number, number, number] | null;

const percent = (fraction: number) => `${Math.min(1, Math.max(0, fraction)) * 100}%`;

function Highlighted({ screenshot, alt, highlight }: { screenshot: string; alt: string; highlight: Box }) {
  return (
    <span className="vb-work-captura">
      <ScreenshotImage screenshot={screenshot} alt={alt} />
      {highlight && (
        <span
          className="vb-work-captura-alvo"
          aria-hidden
          style={{ left: percent(highlight[0]), top: percent(highlight[1]), width: percent(highlight[2]), height: percent(highlight[3]) }}
        />
      )}
    </span>
  );
}

export function ScreenshotView({ screenshot, highlight }: { screenshot: string; highlight: Box }) {
  const [enlarged, setEnlarged] = useState(false);
  const close = () => setEnlarged(false);
  return (
    <figure className="vb-work-confirm-shot">
      <Highlighted screenshot={screenshot} alt="Zona da página onde a ação vai acontecer" highlight={highlight} />
      <button type="button" className="vb-work-ampliar" onClick={() => setEnlarged(true)}>
        Ampliar a captura
      </button>
      <figcaption>Elemento assinalado na captura · campos sensíveis tapados</figcaption>
      <ModalSheet open={enlarged} onClose={close} label="Captura ampliada" head={false} className="vb-work-captura-ampliada" veilClassName="vb-lightbox-veil">
        {/* A press anywhere but on the picture closes it. */}
        <div className="vb-work-captura-palco" onClick={(event) => !(event.target as Element).closest('.vb-work-captura') && close()}>
          <button type="button" className="vb-work-captura-fechar" autoFocus onClick={close}>
            Fechar
          </button>
          <Highlighted screenshot={screenshot} alt="Captura do browser ampliada" highlight={highlight} />
        </div>
      </ModalSheet>
    </figure>
  );
}
