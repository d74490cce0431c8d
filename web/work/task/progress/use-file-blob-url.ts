// A work file's bytes as object addresses for images, released as soon as the path changes or the
// viewer goes away: the file itself, or what `make` draws of it (a PDF's pages).
import { useEffect, useState } from 'react';
import type { WorkGroup } from '../../client/work-group';

export interface FileBlobUrl {
  url: string | null;
  error: boolean;
}

export interface FileBlobUrls {
  urls: string[] | null;
  error: boolean;
}

const asItself = async (blob: Blob) => [blob];

export function useFileBlobUrls(
  api: Pick<WorkGroup, 'fileBlob'>,
  path: string | null,
  make: (blob: Blob) => Promise<Blob[]>,
): FileBlobUrls {
  const [state, setState] = useState<FileBlobUrls & { path: string | null }>({ urls: null, error: false, path: null });
  useEffect(() => {
    if (!api.fileBlob || !path) return;
    let urls: string[] = [];
    let current = true;
    api
      .fileBlob(path)
      .then(make)
      .then(
        (blobs) => {
          if (!current) return;
          urls = blobs.map((blob) => URL.createObjectURL(blob));
          setState({ urls, error: false, path });
        },
        () => current && setState({ urls: null, error: true, path }),
      );
    return () => {
      current = false;
      for (const url of urls) URL.revokeObjectURL(url);
    };
  }, [api, path, make]);
  // What belongs to another path is never shown while this one loads.
  return state.path === path && path ? { urls: state.urls, error: state.error } : { urls: null, error: !api.fileBlob && !!path };
}

export function useFileBlobUrl(api: Pick<WorkGroup, 'fileBlob'>, path: string | null): FileBlobUrl {
  const { urls, error } = useFileBlobUrls(api, path, asItself);
  return { url: urls?.[0] ?? null, error };
}
