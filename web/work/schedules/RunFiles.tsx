// The files a scheduled run left, each a download button.
import { Download } from 'lucide-react';
import { useState } from 'react';
import { useOptionalPlatform, useTransport } from '../../app/providers';
import type { ScheduleRunFile } from '../client/schedule-records';
import { isWorkFilePath, workGroupsOf } from '../client/work-group';
import { saveWorkFile } from '../task/save-work-file';

export function RunFiles({ files }: { files: ScheduleRunFile[] }) {
  const fileBlob = workGroupsOf(useTransport()).work?.fileBlob;
  const platform = useOptionalPlatform();
  const [error, setError] = useState('');

  async function download(file: ScheduleRunFile) {
    if (!fileBlob) return;
    setError('');
    try {
      // On the desktop the native side saves it: the page never holds the file's bytes.
      if (isWorkFilePath(file.url) && (await platform?.saveServicePath?.(file.url, file.nome))) return;
      await saveWorkFile(await fileBlob(file.url), file.nome, platform);
    } catch {
      setError(`Não foi possível descarregar ${file.nome}.`);
    }
  }

  return (
    <div className="vb-run-files">
      <span>{files.length === 1 ? '1 ficheiro pronto' : `${files.length} ficheiros prontos`}</span>
      {files.map((file) => (
        <button
          key={file.id}
          type="button"
          className="vb-run-file"
          aria-label={`Descarregar ${file.nome}`}
          disabled={!fileBlob}
          onClick={() => void download(file)}
        >
          <Download size={13} aria-hidden /> {file.nome}
        </button>
      ))}
      {error && <p role="alert">{error}</p>}
    </div>
  );
}
