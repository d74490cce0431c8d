import { createContext, useContext, type ReactNode } from 'react';
import type { ApiTransport } from './api-transport';

// What the screens may ask of the platform they run on; the desktop supplies its own adapter.
export interface PlatformAdapter {
  navigate(path: string): void;
  replaceUrl(path: string): void;
  prefetch?(path: string): void;
  readonly pathname?: string;
  copyText(text: string): Promise<void>;
  saveBlob?(blob: Blob, fileName: string): Promise<void>;
  download?(path: string): void;
}

const TransportContext = createContext<ApiTransport | null>(null);
const PlatformContext = createContext<PlatformAdapter | null>(null);

export function TransportProvider({ transport, children }: { transport: ApiTransport; children?: ReactNode }) {
  return <TransportContext.Provider value={transport}>{children}</TransportContext.Provider>;
}

export function useTransport(): ApiTransport {
  const transport = useContext(TransportContext);
  if (!transport) throw new Error('useTransport tem de estar dentro de <TransportProvider>');
  return transport;
}

export function useOptionalTransport(): ApiTransport | null {
  return useContext(TransportContext);
}

export function PlatformProvider({ adapter, children }: { adapter: PlatformAdapter; children?: ReactNode }) {
  return <PlatformContext.Provider value={adapter}>{children}</PlatformContext.Provider>;
}

export function usePlatform(): PlatformAdapter {
  const adapter = useContext(PlatformContext);
  if (!adapter) throw new Error('usePlatform tem de estar dentro de <PlatformProvider>');
  return adapter;
}

export function useOptionalPlatform(): PlatformAdapter | null {
  return useContext(PlatformContext);
}
