// A cloud work task inside the chat, in place of the reply that carries it: its state, plan,
// steps, the decisions it waits for, its files and result, followed live while it runs.
import { CircleAlert, CircleCheck, CircleDot, Hand, LoaderCircle, Square } from 'lucide-react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTransport } from '../../app/providers';
import { MarkdownView } from '../../render/MarkdownView';
import type { ChatMessage } from '../../app/message-types';
import { newRequestId } from '../client/request-id';
import type { WorkEvent, WorkTask } from '../client/task-records';
import { workGroupsOf, type Decision, type WorkGroup } from '../client/work-group';
import { safeResultLinks } from '../local/safe-result-links';
import type { ChatThreadPort } from '../chat/chat-thread-port';
import { composerWorkStore, useComposerWork } from '../chat/composer-work-store';
import { ScheduleForm } from '../schedules/ScheduleForm';
import { TakeoverCard } from './task-cards';
import { PlanList, ScreenshotLightbox, SourceList, StepFeed, SubagentList, TaskFiles, TaskThumbnail, TaskViewerDialog, type WorkFile } from './progress';
import { AuditLog, PendingActionCard, PlanApprovalCard, QuestionCard, ResultActions, ScheduleProposalCard } from './cards';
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
  // The chat's thread, replaced when the task goes on in a new run of its conversation.
  thread: Pick<ChatThreadPort, 'setThread'>;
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

function FollowedTask({ id, fallback, aoVivo = true, work, thread }: TaskViewProps & { work: WorkGroup }) {
  const transport = useTransport();
  const live = aoVivo ? workGroupsOf(transport).workLive : undefined;
  const [liveState, setLiveState] = useState<LiveState | null>(null);
  const [files, setFiles] = useState<WorkFile[]>([]);
  const [fileToOpen, setFileToOpen] = useState<string | null>(null);
  const [viewerMode, setViewerMode] = useState<'vivo' | 'replay' | null>(null);
  const [lightboxOpen, setLightboxOpen] = useState(false);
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
        (conversation: { messages: ChatMessage[] }) => thread.setThread(conversationId, conversation.messages),
        () => {},
      );
    },
    [transport, thread],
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

  // File names in step lines open the file, when the view lists the task's files.
  const openFile = session && task?.sessionId && work.files ? setFileToOpen : undefined;
  const openBrowser = (mode: 'vivo' | 'replay') => (live ? setViewerMode(mode) : setLightboxOpen(true));
  const closeViewer = useCallback(() => {
    setViewerMode(null);
    setLiveState(null);
  }, []);
  const imageSizes = useMemo(() => imageSizesOf(events.events), [events.events]);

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
  const deadlinePaused = !!pending && (pending.pausada || view.userControls);
  const secondsLeft = pending ? secondsLeftOf(pending.expiresAt, deadlinePaused, now) : null;
  const answer = (text: string) => sendMessage(text, view.openQuestion!.id);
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
      {view.active && view.openQuestion?.origem !== 'plano' && <PlanList itens={events.plan ?? []} />}
      {view.active && (
        <div className="vb-work-now">
          <StepFeed
            linhas={shownLines}
            aTrabalhar={view.runningTool?.label || view.thinkingLabel}
            pensar={!view.runningTool}
            saidaAoVivo={view.runningTool?.output}
            nota={slowNotice(view, events.events, now)}
            anunciar={!expanded}
            onAbrirFicheiro={openFile}
            onTentarDeNovo={canSend ? (line) => void sendMessage(`Tenta de novo este passo, que falhou: «${line.linha.texto.slice(0, 200)}».`) : undefined}
          />
          <SubagentList eventos={events.events} />
          {(view.lines.length > 3 || session) && (
            <button type="button" className="vb-work-toggle" onClick={() => setExpanded((was) => !was)}>
              {expanded ? 'Mostrar menos' : view.lines.length > 3 ? `Ver tudo (${view.lines.length})` : 'Ver detalhes'}
            </button>
          )}
          {expanded && <Extras view={view} sessionKnown={!!session} auditOpen={!!audit} audit={audit} canAudit={!!work.audit} onAudit={toggleAudit} />}
        </div>
      )}
      {view.takeoverNeeded && view.takeoverRequest && <TakeoverCard request={view.takeoverRequest} canTake={!!live} onTake={takeOver} />}
      {pending && (
        <PendingActionCard
          key={pending.id}
          pending={pending}
          screenshot={task.screenshot}
          busy={busy}
          left={secondsLeft}
          pausada={deadlinePaused}
          onDecide={(decision, always) => decide(decision, always)}
        />
      )}
      {view.openQuestion &&
        canSend &&
        session &&
        (view.openQuestion.origem === 'plano' ? (
          <PlanApprovalCard key={view.openQuestion.id} pergunta={view.openQuestion} plano={events.plan ?? []} busy={busy} onResponder={answer} />
        ) : (
          <QuestionCard key={view.openQuestion.id} pergunta={view.openQuestion} busy={busy} onResponder={answer} />
        ))}
      {events.events
        .filter((event) => event.tipo === 'agendamento' && event.id)
        .map((event) => (
          <ScheduleProposalCard key={event.seq} evento={event} />
        ))}
      {view.active && !view.noBrowser && !pending && (task.screenshot || live) && (
        <TaskThumbnail
          screenshot={task.screenshot}
          url={liveState?.pagina ?? task.url}
          estado={view.userControls ? 'tu' : view.takeoverNeeded ? 'precisa' : 'ao-vivo'}
          onOpen={() => openBrowser('vivo')}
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
        <TaskFiles
          api={work}
          sessionId={task.sessionId}
          tarefa={task.id}
          versao={follow.filesVersion}
          abrir={fileToOpen}
          onAbrir={setFileToOpen}
          dimensoes={imageSizes}
          eventos={events.events}
          onFicheiros={setFiles}
        />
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
      {!view.active && (view.lines.length > 0 || (events.plan?.length ?? 0) > 0 || session || (task.screenshot && !view.noBrowser)) && (
        <details className="vb-work-activity">
          <summary>{activitySummary(view)}</summary>
          <PlanList itens={events.plan ?? []} recolhivel={false} />
          <StepFeed linhas={view.lines} onAbrirFicheiro={openFile} />
          <SubagentList eventos={events.events} />
          {!view.noBrowser && (task.screenshot || live) && (
            <TaskThumbnail screenshot={task.screenshot} url={task.url} estado="terminada" onOpen={() => openBrowser('replay')} />
          )}
          <Extras view={view} sessionKnown={!!session} auditOpen={!!audit} audit={audit} canAudit={!!work.audit} onAudit={toggleAudit} />
        </details>
      )}
      {view.canContinue && view.displayState === 'done' && view.suggestion && canSend && (
        <button type="button" className="vb-work-suggestion" disabled={busy} onClick={() => void sendMessage(suggestions[view.suggestion!].pedido)}>
          {suggestions[view.suggestion].label}
        </button>
      )}
      {!view.active && view.current && view.resultText && (
        <ResultActions
          taskId={task.id}
          resultado={view.resultText}
          conversationId={task.conversationId ?? session?.conversationId ?? undefined}
          pedido={task.goal || undefined}
          onEditar={(pedido) => composerWorkStore.getState().porNoComposer(pedido)}
        />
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
        <TaskViewerDialog titulo={viewerMode === 'vivo' ? 'Browser da tarefa' : 'O que o agente fez'} url={liveState?.pagina ?? task.url} onClose={closeViewer}>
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
      {lightboxOpen && task.screenshot && <ScreenshotLightbox screenshot={task.screenshot} onClose={() => setLightboxOpen(false)} />}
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
      {audit && <AuditLog entradas={audit} aCorrer={view.active} />}
    </div>
  );
}

function activitySummary(view: TaskViewModel): string {
  const steps = view.lines.filter((line) => line.linha.icon !== 'tu').length;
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

// A paused deadline keeps one second, so the action stays approvable after `expiresAt` passes.
function secondsLeftOf(expiresAt: string | undefined, paused: boolean, now: number): number | null {
  const at = expiresAt ? Date.parse(expiresAt) : NaN;
  if (!Number.isFinite(at)) return null;
  return paused ? 1 : Math.max(0, Math.ceil((at - now) / 1_000));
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

// The pixel sizes that "ficheiro" events give, by file id, so the gallery keeps its shape while loading.
function imageSizesOf(events: WorkEvent[]): Record<string, { largura: number; altura: number }> {
  const sizes: Record<string, { largura: number; altura: number }> = {};
  for (const event of events) {
    if (event.tipo === 'ficheiro' && event.id && event.largura && event.altura) sizes[event.id] = { largura: event.largura, altura: event.altura };
  }
  return sizes;
}

const slowAfterMs = 20_000;

// After 20 s without a new event the working line says why it may be slow.
function slowNotice(view: TaskViewModel, events: WorkEvent[], now: number): string {
  if (!view.runningTool && !view.thinkingLabel) return '';
  const newest = events.reduce((latest, event) => Math.max(latest, Date.parse(event.em) || 0), 0);
  if (newest === 0 || now - newest < slowAfterMs) return '';
  if (view.effectiveStatus === 'queued') return 'Há outras tarefas à frente. Esta começa sozinha, sem fazeres nada.';
  if (view.lines.length === 0) return 'Está a demorar mais do que o costume: o modelo pode estar a arrancar.';
  return 'Este passo está a demorar mais do que o costume.';
}
