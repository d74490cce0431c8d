// What the settings dialog shows of the features: the work preferences and saved browser
// sessions, the coding workspace's starting preferences and the chat's default model.
import { readDefaultModel, writeDefaultModel } from '../../chat/models-choice';
import { readCodePreferences, saveCodePreferences } from '../../code/preferences';
import { workGroupsOf, withWorkGroups } from '../../work/client/work-group';
import { SavedSessionsPage } from '../../work/settings/SavedSessionsPage';
import { WorkPreferences } from '../../work/settings/WorkPreferences';
import type { SettingsHostedParts } from '../settings/hosted';

export const settingsHostedParts: SettingsHostedParts = {
  extendTransport: withWorkGroups,
  WorkPreferences,
  renderSavedSessions: (transport) => {
    const api = workGroupsOf(transport).workSessions;
    return api ? <SavedSessionsPage api={api} /> : null;
  },
  readCodePreferences,
  saveCodePreferences,
  readDefaultModel,
  writeDefaultModel,
};
