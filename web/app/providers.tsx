import { createContext, useContext, type Context, type ReactNode } from 'react';
import type { ApiTransport } from './api-transport';
import type { SaveAs } from './desktop/save-file';

// What the screens may ask of the platform they run on; the desktop supplies its own adapter.
export interface PlatformAdapter {
  navigate(path: string): void;
  replaceUrl(path: string): void;
  prefetch?(path: string): void;
  readonly pathname?: string;
  copyText(text: string): Promise<void>;
  saveBlob?(blob: Blob, fileName: string): Promise<void>;
  // Saves a file of the service without reading it in the page; false where the platform cannot
  // (the caller then saves as it would otherwise). Reports through notices only.
  saveServiceFile?(fileId: string, fileName: string): Promise<boolean>;
  // The same for any file of the service by its path (a task's file, "/api/work/files/…").
  saveServicePath?(path: string, fileName: string): Promise<boolean>;
  // `how` titles the save dialog and picks where it starts; a plain download by default.
  download?(path: string, how?: SaveAs): void;
}

const TransportContext = createContext<ApiTransport | null>(null);
const PlatformContext = createContext<PlatformAdapter | null>(null);

export function TransportProvider({ transport, children }: { transport: ApiTransport; children?: ReactNode }) {
  return <TransportContext.Provider value={transport}>{children}</TransportContext.Provider>;
}

// A service that a screen cannot work without: mounting it outside its provider is a bug.
function useRequired<T>(context: Context<T | null>, message: string): T {
  const value = useContext(context);
  if (!value) throw new Error(message);
  return value;
}

export function useTransport(): ApiTransport {
  return useRequired(TransportContext, 'useTransport tem de estar dentro de <TransportProvider>');
}

export function useOptionalTransport(): ApiTransport | null {
  return useContext(TransportContext);
}

export function PlatformProvider({ adapter, children }: { adapter: PlatformAdapter; children?: ReactNode }) {
  return <PlatformContext.Provider value={adapter}>{children}</PlatformContext.Provider>;
}

export function usePlatform(): PlatformAdapter {
  return useRequired(PlatformContext, 'usePlatform tem de estar dentro de <PlatformProvider>');
}

export function useOptionalPlatform(): PlatformAdapter | null {
  return useContext(PlatformContext);
}
