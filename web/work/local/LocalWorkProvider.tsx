// Stand-in: the local task agent's provider, with its final props; it only renders its children.
import type { ReactNode } from 'react';

export interface LocalWorkProviderProps {
  children?: ReactNode;
  serverUrl: string;
  token: string;
  bridge?: unknown;
}

export function LocalWorkProvider({ children }: LocalWorkProviderProps) {
  return <>{children}</>;
}
