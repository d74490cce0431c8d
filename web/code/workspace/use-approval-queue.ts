// The questions the agent's tools put to the user, one at a time in the order asked. An answer
// may come from the screen, from the phone or from a stop; the first one wins.
import { useCallback, useRef, useState } from 'react';
import type { ApprovalRequest } from '../../agent/types';
import { pendingApproval } from '../permissions/approval-detail';
import { decidePermission, rememberGrant, type ApprovalMode, type SessionGrants } from '../permissions/decide';
import type { MirrorUpdate } from '../mirror/session-mirror';

export interface PendingQuestion {
  id: string;
  request: ApprovalRequest;
}

interface Waiting {
  request: ApprovalRequest;
  resolve(answer: boolean): void;
}

export interface ApprovalQueueOptions {
  mode(): ApprovalMode;
  grants: SessionGrants;
  // Told of every change of the waiting question, for the phone.
  report(update: MirrorUpdate): void;
  onAsk?(question: PendingQuestion): void;
}

export interface ApprovalQueue {
  pending: PendingQuestion | null;
  pendingRef: { readonly current: PendingQuestion | null };
  confirm(request: ApprovalRequest): Promise<boolean>;
  // Answers the waiting question when it still has this id.
  answer(id: string, approved: boolean, always?: boolean): void;
  // Answers whichever question waits now, as the screen's buttons do.
  answerWaiting(approved: boolean, always?: boolean): void;
  // Refuses the waiting question and every one behind it.
  refuseAll(): void;
}

export function useApprovalQueue(options: ApprovalQueueOptions): ApprovalQueue {
  const [pending, setPending] = useState<PendingQuestion | null>(null);
  const pendingRef = useRef<PendingQuestion | null>(null);
  const current = useRef<Waiting | null>(null);
  const waiting = useRef<Waiting[]>([]);
  const latest = useRef(options);
  latest.current = options;

  const show = useCallback((question: PendingQuestion | null) => {
    pendingRef.current = question;
    setPending(question);
  }, []);

  const askNext = useCallback(() => {
    const next = waiting.current.shift();
    if (!next) return;
    current.current = next;
    const question = { id: `ap_${crypto.randomUUID()}`, request: next.request };
    show(question);
    const record = pendingApproval(next.request, question.id);
    latest.current.report({ status: 'awaiting-approval', pending: { ...record, requiresLocalReview: record.requiresLocalReview === true } });
    latest.current.onAsk?.(question);
  }, [show]);

  const settle = useCallback(
    (approved: boolean) => {
      const asked = current.current;
      current.current = null;
      show(null);
      asked?.resolve(approved);
      latest.current.report({ status: 'thinking', pending: null });
    },
    [show],
  );

  const confirm = useCallback(
    (request: ApprovalRequest) => {
      const { mode, grants } = latest.current;
      if (decidePermission(request, mode(), grants) === 'allow') return Promise.resolve(true);
      return new Promise<boolean>((resolve) => {
        waiting.current.push({ request, resolve });
        if (!current.current) askNext();
      });
    },
    [askNext],
  );

  const answer = useCallback(
    (id: string, approved: boolean, always = false) => {
      const question = pendingRef.current;
      if (!question || question.id !== id) return;
      if (approved && always) rememberGrant(question.request, latest.current.grants);
      settle(approved);
      askNext();
    },
    [askNext, settle],
  );

  const answerWaiting = useCallback(
    (approved: boolean, always = false) => {
      const question = pendingRef.current;
      if (question) answer(question.id, approved, always);
    },
    [answer],
  );

  const refuseAll = useCallback(() => {
    const behind = waiting.current;
    waiting.current = [];
    settle(false);
    for (const entry of behind) entry.resolve(false);
  }, [settle]);

  return { pending, pendingRef, confirm, answer, answerWaiting, refuseAll };
}
