// A work file's bytes as an object address for an image or a frame, released as soon as the path
// changes or the viewer goes away.
import { useEffect, useState } from 'react';
import type { WorkGroup } from '../../client/work-group';

export interface FileBlobUrl {
  url: string | null;
  error: boolean;
}

// `as` gives the bytes that media type whatever the service said, so a preview meant to be a PDF
// is only ever shown as one.
export function useFileBlobUrl(api: Pick<WorkGroup, 'fileBlob'>, path: string | null, as?: string): FileBlobUrl {
  const [state, setState] = useState<FileBlobUrl & { path: string | null }>({ url: null, error: false, path: null });
  useEffect(() => {
    if (!api.fileBlob || !path) return;
    let url: string | null = null;
    let current = true;
    api.fileBlob(path).then(
      (blob) => {
        if (!current) return;
        url = URL.createObjectURL(as ? new Blob([blob], { type: as }) : blob);
        setState({ url, error: false, path });
      },
      () => current && setState({ url: null, error: true, path }),
    );
    return () => {
      current = false;
      if (url) URL.revokeObjectURL(url);
    };
  }, [api, path, as]);
  // What belongs to another path is never shown while this one loads.
  return state.path === path && path ? { url: state.url, error: state.error } : { url: null, error: !api.fileBlob && !!path };
}
