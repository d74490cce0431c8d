import { BrandSymbol } from '../brand-marks';

export function LoadingScreen() {
  return (
    <div
      role="status"
      aria-label="A carregar VeboChat"
      className="grid place-items-center bg-background"
      style={{ minHeight: '100dvh' }}
    >
      <BrandSymbol size={88} />
    </div>
  );
}
