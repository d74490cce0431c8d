// The state behind a task's file list: the files read from the service joined with those that
// events announce, and the downloads and library saves under way with their notice.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { useOptionalPlatform } from '../../../app/providers';
import { downloadWithLink } from '../../../app/ui/download-link';
import type { WorkEvent } from '../../client/task-records';
import { isWorkFilePath, type WorkGroup } from '../../client/work-group';
import { mergeFiles, normaliseWorkFile, type WorkFile } from './task-files';

export type FilesApi = Pick<WorkGroup, 'files' | 'fileBlob' | 'saveToLibrary'>;

const messageOf = (error: unknown) => (error instanceof Error && error.message) || '';

export function useTaskFiles(api: FilesApi, sessionId: string, tarefa: string | undefined, versao: number, eventos: WorkEvent[]) {
  const [loaded, setLoaded] = useState<WorkFile[]>([]);
  const [saved, setSaved] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState<ReadonlySet<string>>(new Set());
  const [notice, setNotice] = useState('');
  const platform = useOptionalPlatform();

  // A list that cannot be read leaves the one shown as it was.
  useEffect(() => {
    if (!api.files) return;
    let current = true;
    api.files(sessionId).then(
      (list) => {
        if (!current) return;
        const files = (Array.isArray(list) ? list : [])
          .map((entry) => normaliseWorkFile(entry, sessionId))
          .filter((file): file is WorkFile => file !== null && (tarefa === undefined || file.tarefa === tarefa));
        setLoaded(files);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [api, sessionId, tarefa, versao]);

  const files = useMemo(
    () => mergeFiles(loaded, eventos, sessionId, tarefa).map((file) => (saved.has(file.id) ? { ...file, naBiblioteca: true } : file)),
    [loaded, eventos, sessionId, tarefa, saved],
  );

  const whileBusy = useCallback(async (file: WorkFile, run: () => Promise<void>) => {
    setBusy((was) => new Set(was).add(file.id));
    try {
      await run();
    } finally {
      setBusy((was) => {
        const next = new Set(was);
        next.delete(file.id);
        return next;
      });
    }
  }, []);

  const download = useCallback(
    (file: WorkFile) => {
      const { fileBlob } = api;
      if (!fileBlob) return;
      void whileBusy(file, async () => {
        try {
          // On the desktop the native side saves it: the page never holds the file's bytes.
          if (isWorkFilePath(file.url) && (await platform?.saveServicePath?.(file.url, file.nome))) return;
          downloadWithLink(await fileBlob(file.url), file.nome);
        } catch {
          setNotice(`Não foi possível descarregar ${file.nome}.`);
        }
      });
    },
    [api, platform, whileBusy],
  );

  const saveToLibrary = useCallback(
    (file: WorkFile) => {
      const { saveToLibrary: save } = api;
      if (!save) return;
      void whileBusy(file, async () => {
        try {
          await save(file.id);
          setSaved((was) => new Set(was).add(file.id));
          setNotice(`${file.nome} foi guardado na Biblioteca.`);
        } catch (error) {
          setNotice(messageOf(error) || 'Não foi possível guardar na Biblioteca.');
        }
      });
    },
    [api, whileBusy],
  );

  return { files, busy, notice, download, saveToLibrary };
}
