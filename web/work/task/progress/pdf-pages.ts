// A PDF rendering's pages as images, drawn by the native side (`pdf_pages`). The page's engine
// never opens a PDF from the service: its built-in viewer runs script, which a crafted file can
// plant; images run nothing.
import { base64ToBytes } from '../../../app/base64';
import { invoke } from '../../../app/bridge';
import type { WorkGroup } from '../../client/work-group';
import { useFileBlobUrls, type FileBlobUrls } from './use-file-blob-url';

export async function drawPdfPages(pdf: Blob): Promise<Blob[]> {
  const pages = await invoke<string[]>('pdf_pages', { pdf: new Uint8Array(await pdf.arrayBuffer()) });
  return pages.map((page) => new Blob([base64ToBytes(page) as Uint8Array<ArrayBuffer>], { type: 'image/png' }));
}

// The pages of the PDF at `path` as object addresses.
export function usePdfPageUrls(api: Pick<WorkGroup, 'fileBlob'>, path: string): FileBlobUrls {
  return useFileBlobUrls(api, path, drawPdfPages);
}
