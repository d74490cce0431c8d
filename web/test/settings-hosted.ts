// What the settings dialog hosts from the features, as inert stand-ins for tests and benchmarks.
import type { SettingsHostedParts } from '../app/settings/hosted';
import type { UpdateManager } from '../app/update/update-manager';

export const inertHostedParts: SettingsHostedParts = {
  extendTransport: (transport) => transport,
  WorkPreferences: () => null,
  renderSavedSessions: () => null,
  readCodePreferences: () => ({ brand: 'ruvel', effort: 'medium' }),
  saveCodePreferences: () => true,
  readDefaultModel: () => undefined,
  writeDefaultModel: () => {},
};

export const idleUpdateManager = {
  ativo: () => false,
  estado: () => ({ fase: 'inativo' }),
  subscrever: () => () => {},
} as unknown as UpdateManager;
