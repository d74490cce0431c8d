// A cloud work task inside the chat, in place of the reply that carries it: its state, plan,
// steps, the decisions it waits for, its files and result, followed live while it runs.
import { CircleAlert, CircleCheck, CircleDot, Hand, LoaderCircle, Square } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTransport } from '../../app/providers';
import { MarkdownView } from '../../render/MarkdownView';
import { chatStore } from '../../chat/chat-store';
import type { ChatMessage } from '../../app/message-types';
import { newRequestId } from '../client/request-id';
import type { WorkTask } from '../client/task-records';
import { workGroupsOf, type Decision, type WorkGroup } from '../client/work-group';
import { safeResultLinks } from '../local/safe-result-links';
import { composerWorkStore, useComposerWork } from '../chat/composer-work-store';
import { ScheduleForm } from '../schedules/ScheduleForm';
import { PendingActionCard, PlanList, QuestionCard, SourceList, StepFeed, TakeoverCard, TaskFiles, TaskThumbnail, TaskViewerDialog } from './task-cards';
import { TaskBrowserViewer } from './live/TaskBrowserViewer';
import { elapsedText, numberSources, withoutNothingCreated } from './task-text';
import { deriveTaskView, type LiveState, type TaskViewModel } from './task-view-model';
import { useTaskFollow } from './use-task-follow';
import { useTaskAttention } from './use-task-attention';
import { useTaskKeys } from './use-task-keys';

export interface TaskViewProps {
  id: string;
  fallback: string;
  // False: no live view and no replay are offered.
  aoVivo?: boolean;
}

const suggestions = {
  docx: { label: 'Criar documento Word', pedido: 'Cria um documento Word (docx) bem formatado com este resultado.' },
  xlsx: { label: 'Criar folha Excel', pedido: 'Cria uma folha de cálculo Excel (xlsx) com as tabelas e os números deste resultado.' },
  pptx: { label: 'Criar apresentação', pedido: 'Cria uma apresentação PowerPoint (pptx) com este resultado, um diapositivo por secção.' },
};

const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message) || fallback;

// A view with no work group shows only the reply's text.
export function TaskView(props: TaskViewProps) {
  const work = workGroupsOf(useTransport()).work;
  if (!work?.read) return <MarkdownView text={props.fallback} />;
  return <FollowedTask {...props} work={work} />;
}

function FollowedTask({ id, fallback, aoVivo = true, work }: TaskViewProps & { work: WorkGroup }) {
  const transport = useTransport();
  const live = aoVivo ? workGroupsOf(transport).workLive : undefined;
  const [liveState, setLiveState] = useState<LiveState | null>(null);
  const [viewerMode, setViewerMode] = useState<'vivo' | 'replay' | null>(null);
  const [files, setFiles] = useState<{ id: string; mime?: string }[]>([]);
  const composerAtual = useComposerWork((s) => s.atual);

  const viewOf = useCallback(
    ({ task, session, events }: Parameters<Parameters<typeof useTaskFollow>[2]>[0]) =>
      task
        ? deriveTaskView({
            taskId: id,
            task,
            session,
            events,
            liveState,
            files,
            composerMode: composerAtual && composerAtual.sessionId === task.sessionId ? composerAtual.modo : null,
          })
        : null,
    [id, liveState, files, composerAtual],
  );
  const follow = useTaskFollow(id, work, (state) => {
    const view = viewOf(state);
    return {
      streaming: !!view && view.active && view.current,
      relevant: !!view && (view.current || view.active || view.status === 'interrupted'),
    };
  });
  const { task, session, events } = follow;
  const view = useMemo(() => viewOf({ task, session, events }), [viewOf, task, session, events]);

  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const [notice, setNotice] = useState('');
  const [expanded, setExpanded] = useState(false);
  const [repeatOpen, setRepeatOpen] = useState(false);
  const [repeatNotice, setRepeatNotice] = useState('');
  const [audit, setAudit] = useState<unknown[] | null>(null);
  const stopButton = useRef<HTMLButtonElement>(null);
  const root = useRef<HTMLDivElement>(null);

  // One action at a time; busy is cleared whatever happens.
  const act = useCallback(async <T,>(run: () => Promise<T>, failure: string): Promise<T | undefined> => {
    if (busyRef.current) return undefined;
    busyRef.current = true;
    setBusy(true);
    try {
      return await run();
    } catch (error) {
      follow.setError(messageOf(error, failure));
      return undefined;
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  }, [follow]);

  const reloadConversation = useCallback(
    (conversationId: string | undefined) => {
      if (!conversationId) return;
      transport.conversations.get(conversationId).then(
        (thread: { messages: ChatMessage[] }) => chatStore.getState().setThread(conversationId, thread.messages),
        () => {},
      );
    },
    [transport],
  );

  const decide = (action: Decision, always = false) => {
    if (!task || !work.decide) return;
    void act(async () => {
      await work.decide!(task.id, action, task.pending?.id, always ? { sempre: true } : undefined);
      await follow.readNow();
    }, 'Não foi possível confirmar.');
  };

  const sendMessage = useCallback(
    async (text: string, questionId?: string): Promise<boolean> => {
      const sessionId = task?.sessionId;
      if (!work.message || !sessionId || text.trim() === '' || busyRef.current) return false;
      const reply = await act(
        () => work.message!(sessionId, { texto: text.trim(), requestId: newRequestId(), ...(questionId ? { perguntaId: questionId } : {}) }),
        'Não foi possível enviar.',
      );
      if (!reply) return false;
      setNotice(
        reply.entregue === 'agora'
          ? questionId
            ? 'Resposta enviada.'
            : 'Enviado. O agente lê a mensagem no próximo passo.'
          : 'A tarefa continua numa nova execução.',
      );
      if (reply.entregue === 'nova_execucao') reloadConversation(reply.conversationId ?? task?.conversationId);
      follow.quickReread();
      return true;
    },
    [act, follow, reloadConversation, task, work],
  );

  const continueTask = () => {
    const sessionId = task?.sessionId;
    if (!sessionId || !work.continue) return;
    void act(async () => {
      const reply = await work.continue!(sessionId, newRequestId());
      reloadConversation(reply.conversationId ?? task?.conversationId);
    }, 'Não foi possível continuar.');
  };

  const takeOver = () => {
    if (!task || !live) return;
    setViewerMode('vivo');
    if (busyRef.current) return;
    void act(async () => {
      const reply = (await live.command(task.id, { tipo: 'assumir' })) as { estado?: LiveState } | null;
      if (reply?.estado) setLiveState(reply.estado);
    }, 'Não foi possível assumir o browser.');
  };

  const toggleAudit = () => {
    if (audit) {
      setAudit(null);
      return;
    }
    if (!task?.sessionId || !work.audit) return;
    work.audit(task.sessionId).then(setAudit, () => follow.setError('Não foi possível ler o registo.'));
  };

  // The composer learns which session this conversation's task view shows.
  useEffect(() => {
    const conversationId = task?.conversationId ?? session?.conversationId;
    if (!task?.sessionId || !conversationId || !session || !view?.current) return;
    composerWorkStore.getState().publicar({
      conversationId,
      sessionId: task.sessionId,
      modo: task.approvalMode,
      ativa: view.active,
      pergunta: !!view.openQuestion,
    });
  }, [task, session, view]);

  useTaskAttention(id, view, follow.visible);
  useTaskKeys(root, !!view?.current, {
    stop: () => stopButton.current?.click(),
    goalToComposer: view && !view.active && task?.goal ? () => composerWorkStore.getState().porNoComposer(task.goal) : null,
  });
  const now = useTicker(!!view?.active || !!task?.pending?.expiresAt);

  if (!task || !view) {
    return (
      <div className="vb-work-task" data-estado="carregar">
        <MarkdownView text={fallback} />
        {(follow.error || follow.offline) && (
          <p className="vb-work-status-line" role="status">
            {follow.error || 'Sem ligação — a tentar de novo'}{' '}
            <button type="button" onClick={follow.retry}>
              Tentar novamente
            </button>
          </p>
        )}
      </div>
    );
  }

  const canSend = !!work.message && !!task.sessionId;
  const shownLines = expanded ? view.lines : view.lines.slice(-3);
  const spanText = spanTextOf(view, now);
  const pending = view.approvalPending ? task.pending : null;
  const secondsLeft = pending ? secondsLeftOf(pending.expiresAt, pending.pausada || view.userControls, now) : null;
  const errorShown = view.calmNote ? '' : withoutNothingCreated(view.errorText, view.fileCounts);

  return (
    <div ref={root} className="vb-work-task" data-estado={view.displayState}>
      <div className="vb-work-head" data-ativa={view.active || undefined}>
        <StatusIcon view={view} />
        <span className="vb-work-status" role="status" aria-live="polite">
          {view.statusLabel}
        </span>
        {view.planProgress && <span className="vb-work-progress">{` · Passo ${view.planProgress.position} de ${view.planProgress.length}`}</span>}
        {spanText && <span className="vb-work-elapsed">{` · ${spanText}`}</span>}
        {follow.refreshing && <span className="vb-work-refreshing"> A atualizar…</span>}
        {view.active && (
          <button ref={stopButton} type="button" className="vb-work-stop" aria-label="Parar tarefa" title="Parar" disabled={busy} onClick={() => decide('stop')}>
            <Square size={14} aria-hidden />
          </button>
        )}
      </div>
      {view.active && view.resumed && <p className="vb-work-note">Retomada depois de uma atualização do servidor</p>}
      {view.active && view.openQuestion?.origem !== 'plano' && <PlanList plan={events.plan ?? []} />}
      {view.active && (
        <div className="vb-work-now">
          <StepFeed lines={shownLines} announce={!expanded} onRetry={canSend ? (line) => void sendMessage(`Tenta de novo este passo, que falhou: «${line.text.slice(0, 200)}».`) : undefined} />
          {(view.runningTool || view.thinkingLabel) && (
            <p className="vb-work-working" data-pensar={!view.runningTool || undefined}>
              {view.runningTool?.label || view.thinkingLabel}
              {view.runningTool?.output && <pre className="vb-work-output">{view.runningTool.output}</pre>}
            </p>
          )}
          {(view.lines.length > 3 || session) && (
            <button type="button" className="vb-work-toggle" onClick={() => setExpanded((was) => !was)}>
              {expanded ? 'Mostrar menos' : view.lines.length > 3 ? `Ver tudo (${view.lines.length})` : 'Ver detalhes'}
            </button>
          )}
          {expanded && <Extras view={view} sessionKnown={!!session} auditOpen={!!audit} audit={audit} canAudit={!!work.audit} onAudit={toggleAudit} />}
        </div>
      )}
      {view.takeoverNeeded && view.takeoverRequest && <TakeoverCard request={view.takeoverRequest} canTake={!!live} onTake={takeOver} />}
      {pending && <PendingActionCard action={pending} screenshot={task.screenshot} secondsLeft={secondsLeft} busy={busy} onDecide={(decision) => decide(decision)} />}
      {view.openQuestion && canSend && session && (
        <QuestionCard question={view.openQuestion} busy={busy} onAnswer={(text) => void sendMessage(text, view.openQuestion!.id)} />
      )}
      {view.active && !view.noBrowser && !pending && live && (
        <TaskThumbnail
          screenshot={task.screenshot}
          url={liveState?.pagina ?? task.url ?? ''}
          estado={view.userControls ? 'tu' : view.takeoverNeeded ? 'precisa' : 'ao-vivo'}
          onOpen={() => setViewerMode('vivo')}
        />
      )}
      {view.resultText ? (
        <div className="vb-work-result">
          <MarkdownView text={numberSources(safeResultLinks(view.resultText))} />
        </div>
      ) : (
        view.active &&
        view.reply && (
          <div className="vb-work-result" aria-busy="true">
            <MarkdownView text={view.reply} streaming />
            <span className="vb-work-writing"> A escrever…</span>
          </div>
        )
      )}
      {!view.active && view.gaps.length > 0 && <p className="vb-work-note">{`Pode faltar: ${view.gaps.join('; ')}`}</p>}
      <SourceList sources={view.sources} />
      {session && task.sessionId && work.files && (
        <TaskFiles sessionId={task.sessionId} taskId={task.id} work={work} version={follow.filesVersion} events={events.events} onFiles={setFiles} />
      )}
      {view.calmNote ? (
        <p className="vb-work-status-line" role="status">
          {view.calmNote}
        </p>
      ) : (
        errorShown && (
          <p className="vb-work-error" role="alert">
            {errorShown}
          </p>
        )
      )}
      {follow.error && (
        <p className="vb-work-error" role="alert">
          {follow.error}
        </p>
      )}
      {follow.offline && !follow.error && <p className="vb-work-status-line">Sem ligação — a tentar de novo</p>}
      {notice && <p className="vb-work-notice">{notice}</p>}
      {!view.active && (view.lines.length > 0 || session) && (
        <details className="vb-work-activity">
          <summary>{activitySummary(view)}</summary>
          <PlanList plan={events.plan ?? []} />
          <StepFeed lines={view.lines} announce={false} />
          {live && !view.noBrowser && <TaskThumbnail screenshot={task.screenshot} url={task.url ?? ''} estado="terminada" onOpen={() => setViewerMode('replay')} />}
          <Extras view={view} sessionKnown={!!session} auditOpen={!!audit} audit={audit} canAudit={!!work.audit} onAudit={toggleAudit} />
        </details>
      )}
      {view.canContinue && view.displayState === 'done' && view.suggestion && canSend && (
        <button type="button" className="vb-work-suggestion" disabled={busy} onClick={() => void sendMessage(suggestions[view.suggestion!].pedido)}>
          {suggestions[view.suggestion].label}
        </button>
      )}
      {view.canContinue && (
        <div className="vb-work-continue">
          {work.continue && (
            <button type="button" disabled={busy} onClick={continueTask}>
              Continuar
            </button>
          )}
          {work.agendamentos && !task.agendamento && (
            <button type="button" onClick={() => setRepeatOpen((was) => !was)}>
              Repetir esta tarefa…
            </button>
          )}
        </div>
      )}
      {repeatNotice && <p className="vb-work-notice">{repeatNotice}</p>}
      {repeatOpen && (
        <ScheduleForm
          inicial={{
            titulo: task.goal.replace(/\s+/g, ' ').trim().slice(0, 80),
            objetivo: task.goal,
            sites: [task.url ?? '', ...task.sites].filter((site) => site !== ''),
            conectores: task.conectoresPedidos,
            modoAprovacao: 'automatico',
            ...(task.sessionId ? { origemSessionId: task.sessionId } : {}),
          }}
          onGuardado={(schedule) => {
            setRepeatOpen(false);
            setRepeatNotice(`Agendada: ${schedule.descricao.toLowerCase()}. Vês e editas em Tarefas › Agendadas.`);
          }}
          onCancelar={() => setRepeatOpen(false)}
        />
      )}
      <CloudNote task={task} active={view.active} />
      {viewerMode && live && (
        <TaskViewerDialog
          titulo={viewerMode === 'vivo' ? 'Browser da tarefa' : 'O que o agente fez'}
          url={liveState?.pagina ?? task.url ?? ''}
          onClose={() => {
            setViewerMode(null);
            setLiveState(null);
          }}
        >
          <TaskBrowserViewer
            taskId={task.id}
            api={live}
            live={viewerMode === 'vivo' && view.active}
            screenshot={task.screenshot}
            onStop={() => decide('stop')}
            onStateChange={setLiveState}
          />
        </TaskViewerDialog>
      )}
    </div>
  );
}

// Where the task's content came from and who read its pages.
function CloudNote({ task, active }: { task: WorkTask; active: boolean }) {
  const summary = task.resultLabel
    ? 'Conteúdo obtido das páginas — confirma os dados antes de os usar'
    : task.processor
      ? `As páginas são processadas por ${task.processor.model}`
      : active
        ? 'Podes sair: a tarefa continua na cloud'
        : '';
  if (!summary) return null;
  const processor = task.processor;
  return (
    <details className="vb-work-cloud-note">
      <summary>{summary}</summary>
      {task.resultLabel && <p>{task.resultLabel}</p>}
      {active && <p>Podes sair: a tarefa continua na cloud e avisamos-te no fim.</p>}
      {processor && (
        <p>
          {`As páginas desta tarefa são enviadas a ${processor.model} (${processor.base})`}
          {processor.providers.length > 0 && ` · fornecedores: ${processor.providers.join(', ')}`}
        </p>
      )}
    </details>
  );
}

function StatusIcon({ view }: { view: TaskViewModel }) {
  if (view.waitingOnUser && !view.userControls) return <Hand size={16} className="vb-work-icon" aria-hidden />;
  if (view.partial) return <CircleAlert size={16} className="vb-work-icon" aria-hidden />;
  if (view.displayState === 'running' || view.displayState === 'queued') return <LoaderCircle size={16} className="vb-work-icon vb-spin" aria-hidden />;
  if (view.displayState === 'done') return <CircleCheck size={16} className="vb-work-icon" aria-hidden />;
  if (view.displayState === 'error') return <CircleAlert size={16} className="vb-work-icon" aria-hidden />;
  return <CircleDot size={16} className="vb-work-icon" aria-hidden />;
}

function Extras({
  view,
  sessionKnown,
  canAudit,
  auditOpen,
  audit,
  onAudit,
}: {
  view: TaskViewModel;
  sessionKnown: boolean;
  canAudit: boolean;
  auditOpen: boolean;
  audit: unknown[] | null;
  onAudit(): void;
}) {
  return (
    <div className="vb-work-extras">
      {sessionKnown && <p>{`Aprovações: ${view.approvalMode === 'automatico' ? 'automático (um revisor aprova a rotina)' : 'perguntar sempre'}`}</p>}
      {canAudit && (
        <button type="button" onClick={onAudit}>
          {auditOpen ? 'Esconder o registo' : 'Ver o registo'}
        </button>
      )}
      {/* The audit log's own view replaces this plain list. */}
      {audit && (
        <ul className="vb-work-audit">
          {audit.map((entry, index) => (
            <li key={index}>{typeof entry === 'object' && entry && 'resumo' in entry ? String((entry as { resumo: unknown }).resumo) : JSON.stringify(entry)}</li>
          ))}
        </ul>
      )}
    </div>
  );
}

function activitySummary(view: TaskViewModel): string {
  const steps = view.lines.filter((line) => line.icon !== 'utilizador').length;
  const parts = [
    view.span && view.span.end - view.span.start >= 1_000 ? `Trabalhou ${elapsedText(view.span.end - view.span.start, false)}` : '',
    steps > 0 ? `${steps} ${steps === 1 ? 'passo' : 'passos'}` : '',
  ].filter((part) => part !== '');
  return parts.length > 0 ? parts.join(' · ') : 'Ver a atividade';
}

function spanTextOf(view: TaskViewModel, now: number): string {
  if (!view.span) return '';
  const end = view.active ? Math.max(now, view.span.end) : view.span.end;
  return end - view.span.start >= 1_000 ? elapsedText(end - view.span.start, view.active) : '';
}

function secondsLeftOf(expiresAt: string | undefined, paused: boolean, now: number): number | null {
  if (paused) return 1;
  if (!expiresAt) return null;
  const at = Date.parse(expiresAt);
  return Number.isFinite(at) ? Math.max(0, Math.ceil((at - now) / 1_000)) : null;
}

// The current time, ticking every second while `running`.
function useTicker(running: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => setNow(Date.now()), 1_000);
    return () => clearInterval(timer);
  }, [running]);
  return now;
}
