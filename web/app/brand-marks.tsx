import { useId } from 'react';
import { marca } from './marca';

// The brand images. The symbol picks the larger file above 32 px; the wordmark is an alpha
// mask over the current text colour, so it takes the colour of the text around it.

export function BrandSymbol({ size = 20, className }: { size?: number; className?: string }) {
  return (
    <img
      src={size > 32 ? marca.simbolo192 : marca.simbolo64}
      srcSet={`${marca.simbolo64} 64w, ${marca.simbolo192} 192w`}
      sizes={`${size}px`}
      width={size}
      height={size}
      alt=""
      aria-hidden="true"
      draggable={false}
      className={className}
      style={{ display: 'inline-block', flexShrink: 0, objectFit: 'contain' }}
    />
  );
}

export function BrandMark({ size = 32, className }: { size?: number; className?: string }) {
  return <BrandSymbol size={size} className={className} />;
}

const maskWidth = 3840;
const maskHeight = 622;

export function Wordmark({ width = 148, className }: { width?: number; className?: string }) {
  const mask = `vb-wordmark-${useId().replace(/[^A-Za-z0-9_-]/g, '')}`;
  return (
    <svg
      width={width}
      height={(width * 372) / 3590}
      viewBox="125 125 3590 372"
      role="img"
      aria-label="VeboChat"
      focusable="false"
      className={className}
    >
      <defs>
        <mask id={mask} maskUnits="userSpaceOnUse" x="0" y="0" width={maskWidth} height={maskHeight} style={{ maskType: 'alpha' }}>
          <image href={marca.wordmarkUi} width={maskWidth} height={maskHeight} preserveAspectRatio="none" />
        </mask>
      </defs>
      <rect width={maskWidth} height={maskHeight} fill="currentColor" mask={`url(#${mask})`} />
    </svg>
  );
}
