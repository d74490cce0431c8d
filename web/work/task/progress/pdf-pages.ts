// A PDF rendering's pages as images, drawn by the native side (`pdf_pages`). The page's engine
// never opens a PDF from the service: its built-in viewer runs script, which a crafted file can
// plant; images run nothing.
import { useEffect, useState } from 'react';
import { base64ToBytes } from '../../../app/base64';
import { invoke } from '../../../app/bridge';
import type { WorkGroup } from '../../client/work-group';

export async function drawPdfPages(pdf: Blob): Promise<Blob[]> {
  const pages = await invoke<string[]>('pdf_pages', { pdf: new Uint8Array(await pdf.arrayBuffer()) });
  return pages.map((page) => new Blob([base64ToBytes(page) as Uint8Array<ArrayBuffer>], { type: 'image/png' }));
}

export interface PdfPageUrls {
  urls: string[] | null;
  error: boolean;
}

// The pages of the PDF at `path` as object addresses, released when the path changes or the
// viewer goes away.
export function usePdfPageUrls(api: Pick<WorkGroup, 'fileBlob'>, path: string): PdfPageUrls {
  const [state, setState] = useState<PdfPageUrls & { path: string | null }>({ urls: null, error: false, path: null });
  useEffect(() => {
    if (!api.fileBlob) return;
    let urls: string[] = [];
    let current = true;
    api
      .fileBlob(path)
      .then(drawPdfPages)
      .then(
        (pages) => {
          if (!current) return;
          urls = pages.map((page) => URL.createObjectURL(page));
          setState({ urls, error: false, path });
        },
        () => current && setState({ urls: null, error: true, path }),
      );
    return () => {
      current = false;
      for (const url of urls) URL.revokeObjectURL(url);
    };
  }, [api, path]);
  return state.path === path ? { urls: state.urls, error: state.error } : { urls: null, error: !api.fileBlob };
}
