import { useState } from 'react';
import { iconSource } from '../../ui/checked-image';
import { CheckedImg } from '../../ui/CheckedImg';

const palette = ['#5b7cfa', '#2bb673', '#f59e0b', '#ef4444', '#8b5cf6', '#06b6d4', '#ec4899', '#64748b'];

export function initialColour(titulo: string): string {
  let sum = 0;
  for (let i = 0; i < titulo.length; i++) sum += titulo.charCodeAt(i);
  return palette[sum % palette.length];
}

// A service's logo (checked before it is drawn), or its initial on a colour of its own when there
// is none, it fails to load or it is refused.
export function ConnectorLogo({ src, titulo, tamanho = 40 }: { src?: string; titulo: string; tamanho?: number }) {
  // The address that failed, rather than a flag reset by an effect: a new address tries again
  // without a second render of every logo on the page.
  const [failedSrc, setFailedSrc] = useState<string | undefined>(undefined);
  const failed = src !== undefined && failedSrc === src;
  const box = { width: tamanho, height: tamanho, borderRadius: Math.round(tamanho * 0.28) };
  if (src && !failed) {
    return (
      <span className="vb-lig-logo" style={box} aria-hidden="true">
        <CheckedImg source={iconSource(src)} alt="" loading="lazy" decoding="async" width={tamanho} height={tamanho} refused={null} onFail={() => setFailedSrc(src)} />
      </span>
    );
  }
  const initial = titulo.trim().charAt(0).toUpperCase() || '?';
  return (
    <span
      className="vb-lig-logo vb-lig-inicial"
      style={{ ...box, fontSize: tamanho * 0.42, background: initialColour(titulo) }}
      aria-hidden="true"
    >
      {initial}
    </span>
  );
}
