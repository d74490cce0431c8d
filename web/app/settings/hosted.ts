import type { ComponentType, ReactNode } from 'react';
import type { ApiTransport } from '../api-transport';

// The coding workspace's starting preferences, stored on this computer.
export interface CodePreferences {
  brand: 'ruvel' | 'lirvo' | 'zelto';
  effort: 'low' | 'medium' | 'high' | 'max';
}

// What the settings dialog shows of the features above it. The root fills it, so the dialog
// never imports a feature.
export interface SettingsHostedParts {
  // Gives the dialog's own service client the features' member groups.
  extendTransport(transport: ApiTransport): ApiTransport;
  // Rendered inside the dialog's transport provider.
  WorkPreferences: ComponentType<{ parte?: 'vebowork' | 'notificacoes' }>;
  renderSavedSessions(transport: ApiTransport): ReactNode;
  readCodePreferences(): CodePreferences;
  saveCodePreferences(preferences: CodePreferences): boolean;
  // The default model of new conversations on this computer, per account.
  readDefaultModel(email: string): string | undefined;
  writeDefaultModel(email: string, modelId: string | undefined): void;
}
