import { desktopNative } from '../native';

// A suggested file name never names a folder: separators become "-".
export function plainFileName(name: string): string {
  return name.replace(/[\\/]/g, '-');
}

export interface SaveFilter {
  name: string;
  extensions: string[];
}

// How the save dialog asks: its title names what is saved; an export starts in the documents
// folder, anything else in the downloads folder.
export interface SaveAs {
  title: string;
  folder?: 'documents' | 'downloads';
  filters?: SaveFilter[];
}

export const saveFileAs: SaveAs = { title: 'Guardar ficheiro' };

// Asks the user where to save (the save dialog starts at the suggested name) and writes the
// bytes there. Resolves false when the user cancels; rejects when the dialog or the write fails.
export async function saveBytesAs(suggestedName: string, bytes: Uint8Array, how: SaveAs = saveFileAs): Promise<boolean> {
  const path = await desktopNative.saveDialog({ ...how, defaultPath: plainFileName(suggestedName) });
  if (typeof path !== 'string' || path === '') return false;
  await desktopNative.writeFile(path, bytes);
  return true;
}
