import { desktopNative } from '../native';

// A suggested file name never names a folder: separators become "-".
export function plainFileName(name: string): string {
  return name.replace(/[\\/]/g, '-');
}

export interface SaveFilter {
  name: string;
  extensions: string[];
}

// Asks the user where to save (the save dialog starts at the suggested name) and writes the
// bytes there. Resolves false when the user cancels; rejects when the dialog or the write fails.
export async function saveBytesAs(suggestedName: string, bytes: Uint8Array, filters?: SaveFilter[]): Promise<boolean> {
  const options = { defaultPath: plainFileName(suggestedName), ...(filters ? { filters } : {}) };
  const path = await desktopNative.saveDialog(options);
  if (typeof path !== 'string' || path === '') return false;
  await desktopNative.writeFile(path, bytes);
  return true;
}
