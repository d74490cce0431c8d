// The settings the next agent request runs with, as the composer shows them: the model and its
// reasoning level (first read from the preferences), the subagents per request, and whether
// file edits are accepted without asking.
import { useMemo, useRef, useState } from 'react';
import { readCodePreferences, type CodeBrand, type CodeEffort } from '../preferences';
import type { AgentsPerRequest } from './task-request';

export interface RequestSettings {
  brand: CodeBrand;
  effort: CodeEffort;
  agents: AgentsPerRequest;
  acceptEdits: boolean;
}

export interface RequestSettingsHandlers {
  onBrand(value: CodeBrand): void;
  onEffort(value: CodeEffort): void;
  onAgents(value: AgentsPerRequest): void;
  onAcceptEdits(on: boolean): void;
}

export interface RequestSettingsState {
  values: RequestSettings;
  // Read by a question asked in the middle of a task, which must see a switch made since it began.
  acceptEditsRef: { readonly current: boolean };
  handlers: RequestSettingsHandlers;
}

export function useRequestSettings(): RequestSettingsState {
  const [initial] = useState(readCodePreferences);
  const [brand, setBrand] = useState<CodeBrand>(initial.brand);
  const [effort, setEffort] = useState<CodeEffort>(initial.effort);
  const [agents, setAgents] = useState<AgentsPerRequest>('2');
  const [acceptEdits, setAcceptEdits] = useState(false);
  const acceptEditsRef = useRef(acceptEdits);
  acceptEditsRef.current = acceptEdits;
  const handlers = useMemo<RequestSettingsHandlers>(
    () => ({ onBrand: setBrand, onEffort: setEffort, onAgents: setAgents, onAcceptEdits: setAcceptEdits }),
    [],
  );
  const values: RequestSettings = { brand, effort, agents, acceptEdits };
  return { values, acceptEditsRef, handlers };
}
