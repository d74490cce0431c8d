// A PDF rendering's pages as images, drawn by the native side. The page's engine never opens a
// PDF from the service: its built-in viewer runs script, which a crafted file can plant; images
// run nothing. The native side fetches the file from the service itself and the pages come back
// one at a time, so no message of tens of megabytes ever holds the page's thread; it bounds the
// rest (see pdf_pages.hpp) and stops drawing as soon as the preview goes away.
import { useEffect, useState } from 'react';
import { base64ToBytes } from '../../../app/base64';
import { invoke } from '../../../app/bridge';

export const tooBigNotice = 'Este PDF é grande demais para pré-visualizar (mais de 64 MB). Descarrega-o para o abrir.';
export const tooHeavyNotice = 'Este PDF é pesado demais para pré-visualizar. Descarrega-o para o abrir.';
export const partialNotice = (shown: number, pages: number) =>
  `A pré-visualização mostra as primeiras ${shown} de ${pages} páginas. Descarrega o PDF para o ver inteiro.`;

interface PdfPage {
  pages: number;
  image: string | null;
}

const pdfNative = {
  fetch: (id: string, path: string) => invoke<null>('pdf_fetch', { id, path }),
  page: (id: string, page: number) => invoke<PdfPage>('pdf_page', { id, page }),
  close: (id: string) => invoke<null>('pdf_close', { id }),
};

export interface PdfPageUrls {
  // The pages drawn so far, in order.
  urls: string[];
  // Drawing has ended: every page is here, or a limit ended it.
  done: boolean;
  // Why the preview shows fewer pages than the document has, or none.
  notice: string | null;
  // The file could not be fetched or read.
  error: boolean;
}

const starting: PdfPageUrls = { urls: [], done: false, notice: null, error: false };

// The pages of the PDF at `path` as object addresses, arriving one by one.
export function usePdfPageUrls(path: string): PdfPageUrls {
  const [state, setState] = useState<PdfPageUrls & { path: string }>({ ...starting, path });
  useEffect(() => {
    const id = crypto.randomUUID();
    const urls: string[] = [];
    let current = true;
    const show = (change: Partial<PdfPageUrls>) => current && setState((was) => ({ ...was, urls: [...urls], ...change, path }));
    setState({ ...starting, path });

    const draw = async () => {
      try {
        await pdfNative.fetch(id, path);
      } catch (error) {
        if ((error as Error).message === tooBigNotice) return show({ done: true, notice: tooBigNotice });
        throw error;
      }
      let pages = 0;
      for (let page = 1; current && (page === 1 || page <= pages); page++) {
        const drawn = await pdfNative.page(id, page);
        pages = drawn.pages;
        if (!current || drawn.image === null) break;
        urls.push(URL.createObjectURL(new Blob([base64ToBytes(drawn.image)], { type: 'image/png' })));
        show({});
      }
      const notice = urls.length === 0 ? tooHeavyNotice : urls.length < pages ? partialNotice(urls.length, pages) : null;
      show({ done: true, notice });
    };
    draw().catch(() => show({ done: true, error: urls.length === 0 }));
    return () => {
      current = false;
      void pdfNative.close(id).catch(() => undefined);
      for (const url of urls) URL.revokeObjectURL(url);
    };
  }, [path]);
  // What belongs to another path is never shown while this one loads.
  return state.path === path ? state : starting;
}
