import { ImagePlus, Sparkles } from 'lucide-react';
import { useEffect, useState } from 'react';

export function elapsedText(seconds: number): string {
  return seconds < 60 ? `${seconds} s` : `${Math.floor(seconds / 60)} min ${seconds % 60} s`;
}

// Shown while an image is being created, with the time it has taken so far.
export function ImageGenerationPlaceholder({ label, createdAt }: { label?: string; createdAt?: string }) {
  const [mounted] = useState(() => Date.now());
  const parsed = createdAt ? Date.parse(createdAt) : NaN;
  const start = Number.isFinite(parsed) ? parsed : mounted;
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, []);
  const time = elapsedText(Math.max(0, Math.floor((now - start) / 1000)));
  return (
    <div className="vb-image-generation">
      <div className="vb-image-generation-glow" aria-hidden="true" />
      <div className="vb-image-generation-art" aria-hidden="true">
        <ImagePlus size={30} />
        <Sparkles size={16} />
      </div>
      <div className="vb-image-generation-caption" role="status" aria-live="polite">
        <strong>{label || 'A criar a tua imagem…'}</strong>
        <span>
          {label?.includes('iniciar')
            ? 'O primeiro pedido pode demorar mais enquanto o estúdio inicia.'
            : 'Podes continuar a explorar a conversa.'}
        </span>
      </div>
      <span className="vb-image-generation-time" aria-label={`Tempo decorrido: ${time}`}>
        {time}
      </span>
    </div>
  );
}
