// The plain forms of the cards and panels a task view places: the step feed, the plan, the
// pending action, the question, the takeover request, the files, the sources, and the browser's
// thumbnail with its full-screen viewer. Each says in words what the record holds and offers the
// decision; the full cards replace these one by one.
import { Check, Circle, CircleDot, FileText, TriangleAlert } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { ModalSheet } from '../../app/ui/ModalSheet';
import { useOptionalPlatform } from '../../app/providers';
import { toast } from '../../app/ui/toast';
import type { PlanItem, WorkQuestion } from '../client/records';
import type { CloudPendingAction, WorkEvent } from '../client/task-records';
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

// The action waiting for a decision, said plainly, with its deadline.
export function PendingActionCard({
  action,
  screenshot,
  secondsLeft,
  busy,
  onDecide,
}: {
  action: CloudPendingAction;
  screenshot: string | null;
  secondsLeft: number | null;
  busy: boolean;
  onDecide(decision: 'approve' | 'deny'): void;
}) {
  const high = action.risk === 'high';
  const what = [action.label || action.text || action.name, action.site].filter(Boolean).join(' · ');
  const expired = secondsLeft !== null && secondsLeft <= 0;
  return (
    <div className={high ? 'vb-work-confirm is-high' : 'vb-work-confirm'} role="group" aria-label="Aprovação pedida">
      <p className="vb-work-confirm-title">{high ? 'Confirmação reforçada' : 'Aprovação pedida'}</p>
      <p>
        {`O agente quer ${action.action || 'agir'}`}
        {what && <strong>{` ${what}`}</strong>}
      </p>
      {screenshot && <img className="vb-work-confirm-shot" src={`data:image/jpeg;base64,${screenshot}`} alt="Captura do browser VeboWork" />}
      {action.value && <p className="vb-work-confirm-detail">{action.value}</p>}
      {action.detail && <p className="vb-work-confirm-detail">{action.detail}</p>}
      {secondsLeft !== null && (
        <p className="vb-work-confirm-prazo">{expired ? 'A aprovação expirou.' : `Expira em ${Math.floor(secondsLeft / 60)}:${String(secondsLeft % 60).padStart(2, '0')}`}</p>
      )}
      <div className="vb-work-confirm-actions">
        <button type="button" disabled={busy || action.approved !== undefined} onClick={() => onDecide('deny')}>
          Recusar
        </button>
        <button
          type="button"
          className={high ? 'is-primary is-danger' : 'is-primary'}
          disabled={busy || expired || action.approved !== undefined}
          onClick={() => onDecide('approve')}
        >
          Permitir
        </button>
      </div>
    </div>
  );
}

// An open question (or a plan put to the user): its options answer at once; any other answer
// goes through the composer.
export function QuestionCard({ question, busy, onAnswer }: { question: WorkQuestion; busy: boolean; onAnswer(text: string): void }) {
  const plan = question.origem === 'plano';
  return (
    <div className={plan ? 'vb-work-pergunta vb-work-plano-aprovar' : 'vb-work-pergunta'} role="group" aria-label={plan ? 'Plano para aprovar' : 'Pergunta do agente'}>
      <p>{question.texto}</p>
      {plan ? (
        <button type="button" className="is-primary" disabled={busy} onClick={() => onAnswer('Aprovo o plano.')}>
          Aprovar o plano
        </button>
      ) : (
        question.opcoes?.map((option) => (
          <button key={option} type="button" disabled={busy} onClick={() => onAnswer(option)}>
            {option}
          </button>
        ))
      )}
      <p className="vb-work-pergunta-nota">Ou responde no campo de mensagem.</p>
    </div>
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

const thumbnailLabels = { 'ao-vivo': 'Ao vivo', precisa: 'Precisa de ti', tu: 'Estás a controlar', terminada: 'Ver o que o agente fez' };

// The task's browser in small: it opens the live view, or the replay once the task has ended.
export function TaskThumbnail({
  screenshot,
  url,
  estado,
  onOpen,
}: {
  screenshot: string | null;
  url: string;
  estado: keyof typeof thumbnailLabels;
  onOpen(): void;
}) {
  const label = thumbnailLabels[estado];
  return (
    <button
      type="button"
      className="vb-work-miniatura"
      data-estado={estado}
      aria-label={estado === 'terminada' ? 'Ver o que o agente fez no browser, em ecrã inteiro' : `Abrir o browser da tarefa em ecrã inteiro (${label.toLowerCase()})`}
      onClick={onOpen}
    >
      {screenshot && <img src={`data:image/jpeg;base64,${screenshot}`} alt="" />}
      <span>{label}</span>
      {url && <span className="vb-work-miniatura-url">{url}</span>}
    </button>
  );
}

// The full-screen viewer of the task's browser.
export function TaskViewerDialog({ titulo, url, onClose, children }: { titulo: string; url: string; onClose(): void; children?: ReactNode }) {
  return (
    <ModalSheet open onClose={onClose} title={titulo} className="vb-work-visor">
      {url && <p className="vb-work-visor-url">{url}</p>}
      {children}
    </ModalSheet>
  );
}
