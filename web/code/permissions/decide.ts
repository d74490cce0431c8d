import type { ApprovalRequest } from '../../agent/types';
import { commandGranted, commandKey, isReadOnlyCommand } from './shell-command';

export type { ApprovalRequest };

// "default" asks for edits and writes; "acceptEdits" allows them. Commands and fetches are
// never covered by the mode.
export type ApprovalMode = 'default' | 'acceptEdits';

// What the user allowed for the rest of a workspace's life by answering "always"; never stored.
export interface SessionGrants {
  edits: boolean;
  commands: Set<string>;
  hosts: Set<string>;
}

export function emptyGrants(): SessionGrants {
  return { edits: false, commands: new Set(), hosts: new Set() };
}

// The host of the first http(s) address in the request's summary, or an empty text.
export function requestHost(request: ApprovalRequest): string {
  const address = /https?:\/\/\S*/.exec(request.summary)?.[0];
  if (!address) return '';
  try {
    return new URL(address).hostname;
  } catch {
    return '';
  }
}

export function decidePermission(request: ApprovalRequest, mode: ApprovalMode, grants: SessionGrants): 'allow' | 'ask' {
  switch (request.kind) {
    case 'edit':
    case 'write':
      return mode === 'acceptEdits' || grants.edits ? 'allow' : 'ask';
    case 'bash': {
      // A command comes with a detail only when the tool found a reason why reading it is not
      // enough (a repository whose settings name programs); an "always" answer still covers it.
      const readOnly = request.detail === undefined && isReadOnlyCommand(request.summary);
      return readOnly || commandGranted(request.summary, grants) ? 'allow' : 'ask';
    }
    case 'fetch':
      return grants.hosts.has(requestHost(request)) ? 'allow' : 'ask';
    default:
      return 'ask';
  }
}

export function alwaysLabel(request: ApprovalRequest): string {
  switch (request.kind) {
    case 'edit':
    case 'write':
      return 'Sim, e aceitar todas as edições nesta sessão';
    case 'bash': {
      const key = commandKey(request.summary);
      return key.exact
        ? 'Sim, e não perguntar outra vez por este comando nesta sessão'
        : `Sim, e não perguntar outra vez para \`${key.label}\` nesta sessão`;
    }
    case 'fetch':
      return `Sim, e não perguntar outra vez para ${requestHost(request) || 'este domínio'}`;
    default:
      return 'Sim, e não perguntar outra vez nesta sessão';
  }
}

export function rememberGrant(request: ApprovalRequest, grants: SessionGrants): void {
  if (request.kind === 'edit' || request.kind === 'write') grants.edits = true;
  else if (request.kind === 'bash') for (const key of commandKey(request.summary).keys) grants.commands.add(key);
  else if (request.kind === 'fetch') {
    const host = requestHost(request);
    if (host !== '') grants.hosts.add(host);
  }
}
