import { bearerRequest } from '../bearer-request';
import { saveBytesAs } from '../desktop/save-file';
import { toast } from '../ui/toast';

export const exportFailedText = 'Não foi possível guardar o documento. Tenta novamente.';

// The file name of an exported document: the title's letters, digits, blanks, "_" and "-".
export function documentFileName(title: string, format: string): string {
  const base = title.replace(/[^\p{L}\p{N} _-]/gu, '').trim();
  return `${base === '' ? 'documento' : base}.${format}`;
}

// Has the service render a reply as a document and saves it where the user chooses.
export async function exportDocument(
  serverUrl: string,
  token: string,
  format: string,
  title: string,
  markdown: string,
): Promise<void> {
  try {
    const response = await bearerRequest(`${serverUrl}/api/export/document`, { token }, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ format, title, markdown }),
    });
    if (!response.ok) throw new Error(`HTTP ${response.status}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    await saveBytesAs(documentFileName(title, format), bytes, { title: 'Exportar resposta', folder: 'documents' });
  } catch {
    toast.error(exportFailedText);
  }
}
