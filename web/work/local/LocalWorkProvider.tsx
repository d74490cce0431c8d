// The one local browser task of the whole application, kept while the user moves between screens.
import { createContext, useContext, type ReactNode } from 'react';
import type { LocalWorkState } from './local-task-state';
import { useLocalTask, type LocalTaskOptions } from './use-local-task';

const LocalWorkContext = createContext<LocalWorkState | null>(null);

export interface LocalWorkProviderProps extends LocalTaskOptions {
  children?: ReactNode;
}

export function LocalWorkProvider({ children, ...options }: LocalWorkProviderProps) {
  const state = useLocalTask(options);
  return <LocalWorkContext.Provider value={state}>{children}</LocalWorkContext.Provider>;
}

// The provider's state, or null outside one.
export function useLocalWork(): LocalWorkState | null {
  return useContext(LocalWorkContext);
}
