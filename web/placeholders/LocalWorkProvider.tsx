// Placeholder of the local task agent's provider: the final props; for now it only renders its
// children. The task automation replaces this module.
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
