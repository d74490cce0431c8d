import { BrandSymbol } from '../brand-marks';

// `line`: what the start is waiting for, when it waits long enough to say so.
export function LoadingScreen({ line = null }: { line?: string | null }) {
  return (
    <div
      role="status"
      aria-label="A carregar VeboChat"
      className="grid place-items-center bg-background"
      style={{ minHeight: '100dvh' }}
    >
      <div className="grid justify-items-center gap-5">
        <BrandSymbol size={88} />
        {line && <p className="vb-loading-line max-w-md px-6 text-center text-sm text-muted-foreground">{line}</p>}
      </div>
    </div>
  );
}
