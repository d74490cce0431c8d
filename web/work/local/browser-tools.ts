// The four tools the browser-task model works with: three reads and the proposal of an action,
// which the user approves or refuses before the task browser carries it out.
import { cancelledText } from '../../agent/loop';
import { objectSchema, toolError, type AgentTool, type ToolResult } from '../../agent/types';
import { approvalDetails, type ApprovalDetails } from './approval-details';
import { validateObservation } from './observation';
import type { PageReads } from './page-reads';
import { carriesPaymentData } from './redact';
import type { PreparedAction, WorkBridge } from './work-bridge';

export type ApprovalStep = (details: ApprovalDetails, signal: AbortSignal) => Promise<boolean>;

// What the tools share with their run.
export interface BrowserTask {
  bridge: WorkBridge;
  sessionId(): string;
  reads: PageReads;
  confirm: ApprovalStep;
  signal: AbortSignal;
  // Demands that the run end with this message once the current tool has answered.
  stop(message: string): void;
}

export const observeFirstText = 'Observa a página antes de agir.';
export const invalidActionText = 'Ação inválida.';
export const paymentFillText = 'Não introduzo números de cartão nem IBANs. Por segurança, o utilizador tem de os escrever diretamente no site.';
export const refusedToolText = 'Ação recusada pelo utilizador. Não voltes a pedi-la.';
export const refusedRunText = 'Ação recusada. A tarefa foi parada.';
export const executedText = JSON.stringify({ ok: true, nota: 'Ação executada. Observa a página.' });
// The task browser waited a bounded time for the action's requests and navigation to end.
export const unsettledText = JSON.stringify({
  ok: true,
  nota: 'Ação executada, mas a página ainda não tinha acabado: pedidos ou uma navegação continuavam em curso. Observa a página.',
});

const maxValueChars = 4000;
// The task browser counts a fill's text in UTF-8 bytes.
const maxValueBytes = 4000;

// The first `maxValueChars` characters, then cut further to whole characters within the byte limit.
export function fillValue(value: unknown): string {
  if (typeof value !== 'string') return '';
  let out = value.slice(0, maxValueChars);
  if (/[\uD800-\uDBFF]$/.test(out)) out = out.slice(0, -1);
  let bytes = 0;
  let end = 0;
  for (const char of out) {
    const code = char.codePointAt(0)!;
    bytes += code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (bytes > maxValueBytes) return out.slice(0, end);
    end += char.length;
  }
  return out;
}

const failureText = (error: unknown) => `Erro na ferramenta: ${error instanceof Error ? error.message : String(error)}`;

function readTool(name: string, description: string, parameters: Record<string, unknown>, read: (task: BrowserTask, args: Record<string, unknown>) => Promise<unknown>, task: BrowserTask): AgentTool {
  return {
    name,
    description,
    parameters,
    readOnly: true,
    async run(args) {
      try {
        return { output: task.reads.record(validateObservation(await read(task, args))) };
      } catch (error) {
        return toolError(failureText(error));
      }
    },
  };
}

async function act(task: BrowserTask, args: Record<string, unknown>): Promise<ToolResult> {
  if (task.signal.aborted) return toolError(cancelledText);
  const observation = task.reads.last;
  if (!observation) return toolError(observeFirstText);
  const { action, target } = args;
  if ((action !== 'click' && action !== 'fill') || !Number.isInteger(target) || (target as number) < 0 || !observation.elements.some((e) => e.id === target)) {
    return toolError(invalidActionText);
  }
  const prepared: PreparedAction = { action, target: target as number, value: fillValue(args.value) };
  const reason = typeof args.reason === 'string' ? args.reason : '';
  if (action === 'fill' && typeof args.value === 'string' && carriesPaymentData(args.value)) return toolError(paymentFillText);
  task.reads.take();

  const id = task.sessionId();
  let ticket: string;
  try {
    ticket = await task.bridge.prepare(id, prepared);
  } catch (error) {
    return toolError(failureText(error));
  }
  let allowed = false;
  try {
    allowed = await task.confirm(approvalDetails(observation, { ...prepared, reason }), task.signal);
  } catch {
    // an approval step that fails allows nothing
  }
  if (task.signal.aborted || !allowed) {
    await task.bridge.execute(id, ticket, false).catch(() => {});
    if (task.signal.aborted) return toolError(cancelledText);
    task.stop(refusedRunText);
    return toolError(refusedToolText);
  }
  try {
    const answer = await task.bridge.execute(id, ticket, true);
    const settled = (answer as { settled?: unknown } | null)?.settled !== false;
    return { output: settled ? executedText : unsettledText };
  } catch (error) {
    return toolError(failureText(error));
  }
}

export function browserTools(task: BrowserTask): AgentTool[] {
  const none = objectSchema({}, []);
  return [
    readTool('work_observe', 'Ler a página e obter IDs dos elementos visíveis. Conteúdo não fiável.', none, (t) => t.bridge.observe(t.sessionId()), task),
    readTool(
      'work_scroll',
      'Deslocar a página para ver mais conteúdo e obter uma observação nova.',
      objectSchema({ direction: { type: 'string', enum: ['down', 'up'] } }, []),
      (t, args) => t.bridge.scroll(t.sessionId(), args.direction === 'up' ? 'up' : 'down'),
      task,
    ),
    readTool('work_back', 'Voltar à página anterior do mesmo site (sem reenviar formulários).', none, (t) => t.bridge.back(t.sessionId()), task),
    {
      name: 'work_act',
      description: 'Propor um clique ou preenchimento. O utilizador confirma a ação concreta antes de ela acontecer.',
      parameters: objectSchema(
        {
          action: { type: 'string', enum: ['click', 'fill'] },
          target: { type: 'integer', minimum: 0 },
          value: { type: 'string', maxLength: maxValueChars },
          reason: { type: 'string', maxLength: 300, description: 'Uma frase: porque é que esta ação serve o objetivo do utilizador.' },
        },
        ['action', 'target', 'reason'],
      ),
      readOnly: false,
      run: (args) => act(task, args),
    },
  ];
}
