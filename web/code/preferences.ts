// This computer's starting model and reasoning level for a new coding workspace. The settings
// dialog writes them; a workspace reads them once, when it is created.
import { keepJson, readKeptObject } from '../app/storage/kept-values';

export type CodeBrand = 'ruvel' | 'lirvo' | 'zelto';
export type CodeEffort = 'low' | 'medium' | 'high' | 'max';

export interface CodePreferences {
  brand: CodeBrand;
  effort: CodeEffort;
}

export const codePreferencesKey = 'vebochat.code-preferences';

export function readCodePreferences(): CodePreferences {
  const record = readKeptObject(codePreferencesKey) ?? {};
  const brand: CodeBrand = record.brand === 'zelto' || record.brand === 'lirvo' ? record.brand : 'ruvel';
  const effort: CodeEffort = record.effort === 'low' || record.effort === 'high' || record.effort === 'max' ? record.effort : 'medium';
  return { brand, effort };
}

export function saveCodePreferences(preferences: CodePreferences): boolean {
  return keepJson(codePreferencesKey, { brand: preferences.brand, effort: preferences.effort });
}
