// The plain forms of the panels a task view places: the step feed, the plan, the takeover
// request, the files and the sources.
import { Check, Circle, CircleDot, FileText, TriangleAlert } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useOptionalPlatform } from '../../app/providers';
import { toast } from '../../app/ui/toast';
import type { PlanItem } from '../client/records';
import type { WorkEvent } from '../client/task-records';
import type { WorkGroup } from '../client/work-group';
import { saveWorkFile } from './save-work-file';
import type { StepLine } from './step-lines';

export function PlanList({ plan }: { plan: PlanItem[] }) {
  if (plan.length === 0) return null;
  return (
    <ol className="vb-work-plano" aria-label="Plano">
      {plan.map((item, index) => (
        <li key={index} data-estado={item.status}>
          {item.status === 'completed' ? <Check size={14} aria-hidden /> : item.status === 'in_progress' ? <CircleDot size={14} aria-hidden /> : <Circle size={14} aria-hidden />}
          {item.content}
        </li>
      ))}
    </ol>
  );
}

export function StepFeed({ lines, onRetry, announce }: { lines: StepLine[]; onRetry?(line: StepLine): void; announce: boolean }) {
  if (lines.length === 0) return null;
  return (
    <ul className="vb-work-passos" aria-live={announce ? 'polite' : undefined}>
      {lines.map((line) => (
        <li key={line.key} data-icone={line.icon} data-falhou={line.failed || undefined}>
          {line.failed && <TriangleAlert size={14} aria-label="falhou" />}
          <span>{line.text}</span>
          {line.failed && onRetry && (
            <button type="button" className="vb-work-tentar" onClick={() => onRetry(line)}>
              Tentar de novo
            </button>
          )}
        </li>
      ))}
    </ul>
  );
}

const signInReason = /\b(inici(e|ar|a)s?\s+sess[ãa]o|login|entrar|autentica|palavra-passe|password|credenciais)/i;

export function TakeoverCard({ request, canTake, onTake }: { request: { motivo: string; site: string }; canTake: boolean; onTake(): void }) {
  return (
    <div className="vb-work-assumir" role="group" aria-label="O agente precisa de ti">
      <p className="vb-work-confirm-title">{`O agente precisa de ti${request.site ? ` em ${request.site}` : ''}`}</p>
      {request.motivo && <p>{request.motivo}</p>}
      <p>Fazes esse passo no browser da tarefa e devolves-lho. O agente fica em pausa, os prazos também, e nunca vê o que escreves.</p>
      {canTake && (
        <button type="button" className="is-primary" onClick={onTake}>
          {signInReason.test(request.motivo) ? 'Entrar' : 'Assumir o browser'}
        </button>
      )}
    </div>
  );
}

interface ListedFile {
  id: string;
  nome: string;
  mime?: string;
  url?: string;
}

// The task's files by name, each saved on a click; the list it shows is reported back.
export function TaskFiles({
  sessionId,
  taskId,
  work,
  version,
  events,
  onFiles,
}: {
  sessionId: string;
  taskId: string;
  work: WorkGroup;
  version: number;
  events: WorkEvent[];
  onFiles(files: ListedFile[]): void;
}) {
  const platform = useOptionalPlatform();
  const [files, setFiles] = useState<ListedFile[]>([]);
  useEffect(() => {
    let current = true;
    work.files?.(sessionId).then(
      (list) => {
        if (!current) return;
        const mine = (Array.isArray(list) ? list : [])
          .filter((f): f is Record<string, unknown> => !!f && typeof f === 'object')
          .filter((f) => f.tarefa === undefined || f.tarefa === taskId)
          .map((f) => ({ id: String(f.id), nome: String(f.nome ?? 'Ficheiro'), mime: typeof f.mime === 'string' ? f.mime : undefined, url: typeof f.url === 'string' ? f.url : undefined }));
        setFiles(mine);
        onFiles(mine);
      },
      () => {},
    );
    return () => {
      current = false;
    };
  }, [work, sessionId, taskId, version, onFiles]);
  // Files announced by events show at once, before the list has been read again.
  const shown = [...files];
  for (const event of events) {
    if (event.tipo === 'ficheiro' && event.id && !shown.some((f) => f.id === event.id)) {
      shown.push({ id: event.id, nome: event.nome ?? 'Ficheiro', mime: event.mime, url: `/api/work/files/${encodeURIComponent(event.id)}` });
    }
  }
  if (shown.length === 0) return null;
  return (
    <ul className="vb-work-ficheiros" aria-label="Ficheiros da tarefa">
      {shown.map((file) => (
        <li key={file.id}>
          <button
            type="button"
            onClick={() => {
              if (!file.url || !work.fileBlob) return;
              work
                .fileBlob(file.url)
                .then((blob) => saveWorkFile(blob, file.nome, platform))
                .catch(() => toast.error('Não foi possível guardar o ficheiro. Tenta novamente.'));
            }}
          >
            <FileText size={14} aria-hidden />
            {file.nome}
          </button>
        </li>
      ))}
    </ul>
  );
}

export function SourceList({ sources }: { sources: { url: string; titulo: string }[] }) {
  if (sources.length === 0) return null;
  return (
    <ol className="vb-work-fontes" aria-label="Fontes">
      {sources.map((source) => (
        <li key={source.url}>
          <a href={source.url} target="_blank" rel="noreferrer noopener">
            {source.titulo}
          </a>
        </li>
      ))}
    </ol>
  );
}
