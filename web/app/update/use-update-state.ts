import { useSyncExternalStore } from 'react';
import type { UpdateManager, UpdateState } from './update-manager';

export function useUpdateState(gestor: UpdateManager): UpdateState {
  return useSyncExternalStore(gestor.subscrever, gestor.estado, gestor.estado);
}
