import type { ApiTransport } from '../../api-transport';
import type { UpdateManager } from '../../update/update-manager';
import type { AccountData } from '../use-account-data';
import type { AuthedFetch } from '../authed-fetch';
import type { CodePreferences, SettingsHostedParts } from '../hosted';

// What every section of the settings dialog may use.
export interface SectionContext {
  data: AccountData;
  authed: AuthedFetch;
  serverUrl: string;
  user: { name: string | null; email: string };
  hasPassword: boolean;
  emailVerified: boolean;
  onUnauthorized(): void;
  onOpenWeb(path: string): void;
  openConversation(id: string): void;
  hosted: SettingsHostedParts;
  transport: ApiTransport;
  atualizacoes: UpdateManager;
  // Read once when the dialog mounts.
  codePreferences: CodePreferences;
  changeCodePreferences(patch: Partial<CodePreferences>): void;
}
