import type { ConversationSummary } from '../api-types';

// The signed-in account as "/api/me" gives it; screens read further fields of their own.
export interface AppUser {
  name: string | null;
  email: string;
  [field: string]: unknown;
}

export const defaultUser: AppUser = { name: null, email: '' };

// What pages get from the root.
export interface AppShell {
  activePath: string;
  user: AppUser;
  onNavigate(path: string): void;
  onSignOut(): void;
  conversas?: ConversationSummary[];
}
