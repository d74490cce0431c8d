// The phone's commands: fetched from the session's mirror every 1.5 s (a tick is skipped while
// the previous one runs) and carried out in order.
import { useEffect, useRef } from 'react';
import type { ApprovalRequest } from '../../agent/types';
import type { Mirror, MirrorCommand } from '../mirror/session-mirror';
import { approvalDetail } from '../permissions/approval-detail';
import type { CodeBrand, CodeEffort } from '../preferences';
import { isBrand, isEffort } from './labels';
import type { PendingQuestion } from './use-approval-queue';

export const remotePollMs = 1500;

// A change the phone cannot see whole must be approved on this computer.
export function needsLocalReview(request: ApprovalRequest): boolean {
  return !approvalDetail(request).complete || request.summary.length > 500;
}

export interface RemoteCommandHandlers {
  mirror(): Mirror | null;
  polled(mirror: Mirror): void;
  // A message waits while a task runs or another workspace works in the folder.
  canSendNow(): boolean;
  pending(): PendingQuestion | null;
  answer(id: string, approved: boolean): void;
  stop(): void;
  setBrand(brand: CodeBrand): void;
  setEffort(effort: CodeEffort): void;
  send(text: string): void;
}

// Carries out one fetched batch; answers the ids to mark handled.
export function runCommands(commands: readonly MirrorCommand[], handlers: RemoteCommandHandlers): string[] {
  const handled: string[] = [];
  let settingsChanged = false;
  for (const command of commands) {
    switch (command.kind) {
      case 'message':
        // Sent at a later poll, so that it runs with the model and level changed before it.
        if (settingsChanged || !handlers.canSendNow()) continue;
        handlers.send(command.text ?? '');
        break;
      case 'approve':
      case 'deny': {
        const question = handlers.pending();
        if (!question || question.id !== command.approvalId) break;
        if (command.kind === 'approve' && needsLocalReview(question.request)) break;
        handlers.answer(question.id, command.kind === 'approve');
        break;
      }
      case 'stop':
        handlers.stop();
        break;
      case 'model':
        settingsChanged = true;
        if (isBrand(command.model)) handlers.setBrand(command.model);
        break;
      case 'effort':
        settingsChanged = true;
        if (isEffort(command.effort)) handlers.setEffort(command.effort);
        break;
    }
    handled.push(command.id);
  }
  return handled;
}

export function useRemoteCommands(handlers: RemoteCommandHandlers): void {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    let busy = false;
    const tick = async () => {
      const mirror = latest.current.mirror();
      if (busy || !mirror) return;
      busy = true;
      try {
        const commands = await mirror.poll();
        latest.current.polled(mirror);
        for (const id of runCommands(commands, latest.current)) mirror.handled(id);
      } finally {
        busy = false;
      }
    };
    const timer = setInterval(() => void tick(), remotePollMs);
    return () => clearInterval(timer);
  }, []);
}
