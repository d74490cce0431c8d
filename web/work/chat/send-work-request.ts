// The composer's send in Work mode: a message to the task still running in the conversation, or
// a new cloud task. A refusal is thrown to the composer, which shows it and keeps the text.
import type { ApiTransport } from '../../app/api-transport';
import type { Attachment } from '../../app/api-types';
import type { ContentPart } from '../../app/message-types';
import { sendErrorText } from '../../app/server-error';
import { toast } from '../../app/ui/toast';
import { activeTaskStatuses, startSiteHint, type ApprovalMode } from '../client/records';
import { newRequestId } from '../client/request-id';
import { normaliseTask } from '../client/task-records';
import type { WorkConnector, WorkGroup } from '../client/work-group';
import type { ChatThreadPort } from './chat-thread-port';
import { connectedOf, type ConnectorSelection } from './connectors';
import { extractHttpsLinks } from './links';

export interface WorkFlags {
  sessions: boolean;
  approvalMode: ApprovalMode;
  semSite: boolean;
  anexos: boolean;
}

// What one chat screen remembers between sends.
export interface WorkSendMemory {
  creating: boolean;
  lastRequest: { key: string; id: string } | null;
}

export interface WorkSendContext {
  work: WorkGroup | undefined;
  conversations: Pick<ApiTransport['conversations'], 'get'>;
  conversationId: string | null;
  temporary: boolean;
  model: string;
  flags: WorkFlags;
  connectors: WorkConnector[] | null;
  selection: ConnectorSelection;
  selectionTouched: boolean;
  memory: WorkSendMemory;
  thread: ChatThreadPort;
  refreshList(): void;
  replaceUrl(path: string): void;
}

export function brandOf(model: string): 'ruvel' | 'zelto' | 'lirvo' {
  if (model.includes('ruvel')) return 'ruvel';
  if (model.includes('zelto')) return 'zelto';
  return 'lirvo';
}

// The newest work task the open conversation carries.
function latestWorkTaskId(thread: ChatThreadPort): string | null {
  const messages = thread.messages();
  for (let index = messages.length - 1; index >= 0; index--) {
    for (const part of messages[index].content) if (part.type === 'text' && part.workTaskId) return part.workTaskId;
  }
  return null;
}

function partsOf(text: string, attachments: Attachment[]): ContentPart[] {
  const parts: ContentPart[] = text ? [{ type: 'text', text }] : [];
  for (const file of attachments) {
    parts.push(
      file.mediaType.startsWith('image/')
        ? { type: 'image', mediaType: file.mediaType, source: { kind: 'file', fileId: file.id } }
        : { type: 'file', fileId: file.id, fileName: file.fileName, mediaType: file.mediaType },
    );
  }
  return parts;
}

// Sends to the running task of the conversation; false when there is none to send to.
async function sendToRunningTask(context: WorkSendContext, taskId: string, text: string, attachments: Attachment[]): Promise<boolean> {
  const { work } = context;
  if (!work?.message || !work.read) return false;
  const task = normaliseTask(await work.read(taskId).catch(() => null));
  if (!task?.sessionId || !activeTaskStatuses.includes(task.estadoTarefa ?? task.status)) return false;
  await work.message(task.sessionId, {
    texto: text,
    requestId: newRequestId(),
    ...(task.question ? { perguntaId: task.question.id } : {}),
    ...(attachments.length > 0 ? { anexos: attachments.map((a) => a.id) } : {}),
  });
  toast.info(task.question ? 'Resposta enviada ao agente.' : 'Enviado. O agente lê no próximo passo.');
  return true;
}

export async function sendWorkRequest(context: WorkSendContext, text: string, attachments: Attachment[]): Promise<void> {
  const { work, flags, memory, conversationId } = context;
  if (!work?.create) throw new Error('O VeboWork não está disponível neste cliente.');
  if (context.temporary) throw new Error('Usa uma conversa guardada para acompanhar a tarefa.');
  if (attachments.length > 0 && !flags.anexos) {
    throw new Error('O browser cloud ainda não recebe anexos. Retira-os antes de enviar.');
  }
  const latestTask = latestWorkTaskId(context.thread);
  if (latestTask && (await sendToRunningTask(context, latestTask, text, attachments))) return;

  const [url = '', ...sites] = extractHttpsLinks(text);
  const connectorsInPlay =
    connectedOf(context.connectors).length > 0 && (context.selection === null || context.selection.length > 0);
  if (!url && !(latestTask && flags.sessions) && !flags.semSite && !connectorsInPlay) throw new Error(startSiteHint);
  if (memory.creating) throw new Error('O pedido anterior ainda está a ser criado. Espera um instante.');

  // The same request sent again (same conversation, text and model) carries the same id, so the
  // service never makes two tasks of it.
  const key = JSON.stringify([conversationId, text, context.model]);
  if (memory.lastRequest?.key !== key) memory.lastRequest = { key, id: newRequestId() };
  const requestId = memory.lastRequest.id;

  const { thread } = context;
  const optimisticId = thread.showPendingUser(partsOf(text, attachments), conversationId ?? '');
  const stillShown = () => thread.messages().some((message) => message.id === optimisticId);
  memory.creating = true;

  const create = work.create({
    goal: text,
    url,
    sites,
    brand: brandOf(context.model),
    requestId,
    ...(conversationId ? { conversationId } : {}),
    ...(flags.sessions ? { approvalMode: flags.approvalMode } : {}),
    ...(attachments.length > 0 ? { anexos: attachments.map((a) => a.id) } : {}),
    ...(context.selectionTouched || (!url && connectorsInPlay) ? { conectores: context.selection } : {}),
  });
  void create
    .then(async (reply) => {
      context.refreshList();
      if (!stillShown()) return;
      const id = String(reply.conversationId ?? '');
      const conversation = await context.conversations.get(id);
      if (!stillShown()) return;
      thread.showAnswered(id, conversation.messages);
      // Forgotten only now: a task that exists but whose conversation did not load must not be
      // made twice when the user sends again.
      memory.lastRequest = null;
      context.replaceUrl(`/chat/${id}`);
    })
    .catch((error: unknown) => {
      if (!stillShown()) return;
      thread.withdraw(optimisticId, text, attachments, sendErrorText(error));
    })
    .finally(() => {
      memory.creating = false;
    });
}
