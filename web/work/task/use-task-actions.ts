// What the user does to a followed task (decide, send, continue, take the browser over), one action
// at a time, with the notice each leaves.
import { useCallback, useRef, useState } from 'react';
import type { ApiTransport } from '../../app/api-transport';
import type { ChatMessage } from '../../app/message-types';
import type { ChatThreadPort } from '../chat/chat-thread-port';
import { newRequestId } from '../client/request-id';
import type { WorkTask } from '../client/task-records';
import type { Decision, WorkGroup, WorkLiveGroup } from '../client/work-group';
import type { TaskHandlers } from './task-scene';
import type { LiveState } from './task-view-model';
import type { TaskFollow } from './use-task-follow';

export interface TaskActionsInput {
  task: WorkTask | null;
  work: WorkGroup;
  live: WorkLiveGroup | undefined;
  follow: TaskFollow;
  transport: ApiTransport;
  thread: Pick<ChatThreadPort, 'setThread'>;
  // Taking over shows the live browser and keeps the state the service answers with.
  showLive(): void;
  setLiveState(state: LiveState): void;
}

export interface TaskActions {
  busy: boolean;
  notice: string;
  handlers: Pick<TaskHandlers, 'decide' | 'send' | 'continueTask' | 'takeOver'>;
}

const messageOf = (error: unknown, fallback: string) => (error instanceof Error && error.message) || fallback;

export function useTaskActions({ task, work, live, follow, transport, thread, showLive, setLiveState }: TaskActionsInput): TaskActions {
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const [notice, setNotice] = useState('');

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

  // A task that goes on in a new run of its conversation shows that run in the chat's thread.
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

  const send = useCallback(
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
    showLive();
    if (busyRef.current) return;
    void act(async () => {
      const reply = (await live.command(task.id, { tipo: 'assumir' })) as { estado?: LiveState } | null;
      if (reply?.estado) setLiveState(reply.estado);
    }, 'Não foi possível assumir o browser.');
  };

  return { busy, notice, handlers: { decide, send, continueTask, takeOver } };
}
