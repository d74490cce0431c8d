// The coding workspace's starting model brand and reasoning effort, kept on this computer.
export interface CodeStartPreferences {
  brand: 'ruvel' | 'lirvo' | 'zelto';
  effort: 'low' | 'medium' | 'high' | 'max';
}

export const codePreferencesKey = 'vebochat.code-preferences';

const fallback: CodeStartPreferences = { brand: 'ruvel', effort: 'medium' };

export function readCodePreferences(): CodeStartPreferences {
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(codePreferencesKey) ?? 'null');
    const record = (stored && typeof stored === 'object' ? stored : {}) as Record<string, unknown>;
    return {
      brand: record.brand === 'zelto' || record.brand === 'lirvo' ? record.brand : 'ruvel',
      effort: record.effort === 'low' || record.effort === 'high' || record.effort === 'max' ? record.effort : 'medium',
    };
  } catch {
    return { ...fallback };
  }
}

export function saveCodePreferences(preferences: CodeStartPreferences): boolean {
  try {
    localStorage.setItem(codePreferencesKey, JSON.stringify({ brand: preferences.brand, effort: preferences.effort }));
    return true;
  } catch {
    return false;
  }
}
