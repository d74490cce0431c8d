// What the settings dialog reads of the account from the service.

export interface AccountSettingsRecord {
  aboutUser?: string;
  customInstructions?: string;
  responseStyle?: 'concise' | 'normal' | 'detailed';
  memoryEnabled?: boolean;
  [field: string]: unknown;
}

export interface UsageSummary {
  inputTokens: number;
  outputTokens: number;
  costUsd: number;
}

export interface LinkedProvider {
  provider: string;
  connected: boolean;
}

export interface ServiceModel {
  spec: string;
  label: string;
}

export type SettingsMessage = { error: boolean; text: string } | null;
