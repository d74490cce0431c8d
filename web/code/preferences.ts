// This computer's starting model and reasoning level for a new coding workspace. The settings
// dialog writes them; a workspace reads them once, when it is created.
export type CodeBrand = 'ruvel' | 'lirvo' | 'zelto';
export type CodeEffort = 'low' | 'medium' | 'high' | 'max';

export interface CodePreferences {
  brand: CodeBrand;
  effort: CodeEffort;
}

export const codePreferencesKey = 'vebochat.code-preferences';

export function readCodePreferences(): CodePreferences {
  try {
    const stored = JSON.parse(localStorage.getItem(codePreferencesKey) ?? '{}') as unknown;
    const record = stored && typeof stored === 'object' && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
    const brand: CodeBrand = record.brand === 'zelto' || record.brand === 'lirvo' ? record.brand : 'ruvel';
    const effort: CodeEffort = record.effort === 'low' || record.effort === 'high' || record.effort === 'max' ? record.effort : 'medium';
    return { brand, effort };
  } catch {
    return { brand: 'ruvel', effort: 'medium' };
  }
}

export function saveCodePreferences(preferences: CodePreferences): boolean {
  try {
    localStorage.setItem(codePreferencesKey, JSON.stringify({ brand: preferences.brand, effort: preferences.effort }));
    return true;
  } catch {
    return false;
  }
}
