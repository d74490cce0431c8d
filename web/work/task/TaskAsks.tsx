// What the task asks of the user: to take its browser over, to approve an action, to answer a
// question or approve its plan, and to accept the schedules it proposes.
import { PendingActionCard, PlanApprovalCard, QuestionCard, ScheduleProposalCard } from './cards';
import { TakeoverCard } from './task-cards';
import { pendingActionOf, type TaskHandlers, type TaskScene } from './task-scene';

export function TaskAsks({ scene, handlers }: { scene: TaskScene; handlers: TaskHandlers }) {
  const { task, view, session, events, live, busy, canSend, now } = scene;
  const pending = pendingActionOf(scene);
  const deadlinePaused = !!pending && (pending.pausada || view.userControls);
  const question = view.openQuestion;
  const answer = (text: string) => handlers.send(text, question!.id);
  return (
    <>
      {view.takeoverNeeded && view.takeoverRequest && <TakeoverCard request={view.takeoverRequest} canTake={!!live} onTake={handlers.takeOver} />}
      {pending && (
        <PendingActionCard
          key={pending.id}
          pending={pending}
          screenshot={task.screenshot}
          busy={busy}
          left={secondsLeftOf(pending.expiresAt, deadlinePaused, now)}
          pausada={deadlinePaused}
          onDecide={(decision, always) => handlers.decide(decision, always)}
        />
      )}
      {question &&
        canSend &&
        session &&
        (question.origem === 'plano' ? (
          <PlanApprovalCard key={question.id} pergunta={question} plano={events.plan ?? []} busy={busy} onResponder={answer} />
        ) : (
          <QuestionCard key={question.id} pergunta={question} busy={busy} onResponder={answer} />
        ))}
      {events.events
        .filter((event) => event.tipo === 'agendamento' && event.id)
        .map((event) => (
          <ScheduleProposalCard key={event.seq} evento={event} />
        ))}
    </>
  );
}

// A paused deadline keeps one second, so the action stays approvable after `expiresAt` passes.
function secondsLeftOf(expiresAt: string | undefined, paused: boolean, now: number): number | null {
  const at = expiresAt ? Date.parse(expiresAt) : NaN;
  if (!Number.isFinite(at)) return null;
  return paused ? 1 : Math.max(0, Math.ceil((at - now) / 1_000));
}
