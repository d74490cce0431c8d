// The workspace's scrolling column: the set-up note, the home page or the thread, then what the
// agent waits for or does now; with the way back to the end once the user scrolls away from it.
import { ArrowDown } from 'lucide-react';
import type { ReactNode } from 'react';
import type { ThreadItem } from '../thread-items';
import type { PendingQuestion } from '../use-approval-queue';
import type { FollowEnd } from '../use-follow-end';
import { CodeApprovalCard, type CodeApprovalCardProps } from './CodeApprovalCard';
import { Thread, type ThreadProps } from './Thread';

export interface ThreadPaneHandlers extends Pick<ThreadProps, 'onUndo'>, Pick<CodeApprovalCardProps, 'onReview' | 'onAnswer'> {}

export interface ThreadPaneProps {
  follow: FollowEnd;
  environmentReady: boolean;
  items: readonly ThreadItem[];
  // What an empty thread shows.
  home: ReactNode;
  busy: boolean;
  running: boolean;
  agentStops: ReadonlyMap<string, () => void>;
  question: PendingQuestion | null;
  reviewOpen: boolean;
  handlers: ThreadPaneHandlers;
}

function SetupNote() {
  return (
    <div className="vb-code-setup" role="note">
      <h2>Prepara o Vebo Code</h2>
      <p>Instala o Git e volta a abrir a app para trabalhar com projetos. O Chat já está disponível.</p>
    </div>
  );
}

export function ThreadPane({ follow, environmentReady, items, home, busy, running, agentStops, question, reviewOpen, handlers }: ThreadPaneProps) {
  return (
    <>
      <div ref={follow.scroller} className="vb-code-scroll" onScroll={follow.onScroll}>
        {environmentReady ? null : <SetupNote />}
        {items.length === 0 ? (
          home
        ) : (
          <Thread items={items} busy={busy} onUndo={handlers.onUndo} agentStops={agentStops} onGrown={follow.toEndNextFrame} />
        )}
        {question ? (
          <CodeApprovalCard question={question} reviewOpen={reviewOpen} onReview={handlers.onReview} onAnswer={handlers.onAnswer} />
        ) : running ? (
          <p className="vb-code-working" role="status">
            A trabalhar no projeto…
          </p>
        ) : null}
      </div>
      {follow.following ? null : (
        <button type="button" className="vb-code-to-end" onClick={follow.jumpToEnd}>
          <ArrowDown size={13} aria-hidden="true" /> Ir para o fim
        </button>
      )}
    </>
  );
}
