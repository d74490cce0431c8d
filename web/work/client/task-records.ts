// The records of a cloud task and of its session's events, normalised on arrival so the views never
// read the service's raw replies: every key the service sends is carried through, settled fields get
// their types and defaults, and a record without its identifier is null. Nothing here throws.
import {
  approvalModeOf,
  idText,
  isRecord,
  normalisePlan,
  normaliseQuestion,
  normaliseWorkSession,
  type ApprovalMode,
  type PlanItem,
  type WorkQuestion,
  type WorkSessionSummary,
} from './records';

export interface WorkEvent {
  seq: number;
  tipo: string;
  em: string;
  tarefa?: string;
  id?: string;
  chamada?: string;
  ticket?: string;
  perguntaId?: string;
  subagente?: string;
  texto?: string;
  rotulo?: string;
  resumo?: string;
  resultado?: string;
  motivo?: string;
  nota?: string;
  nome?: string;
  mime?: string;
  estado?: string;
  fase?: string;
  autor?: string;
  site?: string;
  titulo?: string;
  resposta?: string;
  decisao?: string;
  por?: string;
  razao?: string;
  porque?: string;
  objetivo?: string;
  origem?: string;
  url?: string;
  saida?: string;
  tamanho?: number;
  paginas?: number;
  largura?: number;
  altura?: number;
  passos?: number;
  desde?: number;
  duracaoMs?: number;
  erro?: boolean;
  final?: boolean;
  opcoes?: string[];
  itens?: PlanItem[];
  dados?: Record<string, unknown>;
  [key: string]: unknown;
}

export interface CloudPendingAction {
  id: string;
  action: string;
  label: string;
  site: string;
  value: string;
  detail: string;
  text?: string;
  name?: string;
  href?: string;
  method?: string;
  currentOrigin?: string;
  targetOrigin?: string;
  reason?: string;
  classe?: string;
  escalada?: string;
  ferramenta?: string;
  expiresAt?: string;
  pausada: boolean;
  highlight: [number, number, number, number] | null;
  riskReasons: string[];
  risk?: 'high' | 'normal';
  approved?: boolean;
  mismatch?: boolean;
  submit?: boolean;
  crossOrigin?: boolean;
  form?: { method?: unknown; action?: unknown; fields: { label: string; value: string }[] };
  conector?: Record<string, unknown>;
  [key: string]: unknown;
}

export interface WorkTask {
  id: string;
  status: string;
  goal: string;
  result: string;
  error: string;
  steps: string[];
  tokens: number;
  screenshot: string | null;
  pending: CloudPendingAction | null;
  question: WorkQuestion | null;
  controlo: { id: string; motivo: string; site: string; desde: string } | null;
  sessoesGuardadas: string[];
  sites: string[];
  conectores: { id: string; nome: string }[];
  conectoresPedidos: string[] | null;
  agendamento: { id: string; titulo: string } | null;
  anexos: { id: string; nome: string; mime: string; bytes: number }[];
  approvalMode: ApprovalMode;
  pausa: boolean;
  retomada: boolean;
  processor: { model: string; base: string; providers: string[] } | null;
  conversationId?: string;
  estado?: string;
  estadoTarefa?: string;
  url?: string;
  nota?: string;
  resumo?: string;
  motivo?: string;
  esperaAte?: string;
  resultLabel?: string;
  sessionId: string | null;
  [key: string]: unknown;
}

export interface SessionReply {
  sessao: WorkSessionSummary;
  eventos: WorkEvent[];
}

// A finite number, or a non-blank text that reads as one.
function numberOf(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (typeof value === 'string' && value.trim() !== '') {
    const number = Number(value);
    return Number.isFinite(number) ? number : null;
  }
  return null;
}

const stringList = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];

const eventIdFields = ['tarefa', 'id', 'chamada', 'ticket', 'perguntaId', 'subagente'];
const eventTextFields = [
  'texto', 'rotulo', 'resumo', 'resultado', 'motivo', 'nota', 'mensagem', 'nome', 'mime', 'estado', 'fase',
  'nomeFerramenta', 'risco', 'autor', 'site', 'objetivo', 'titulo', 'descricao', 'resposta', 'decisao', 'por',
  'razao', 'origem', 'url', 'saida', 'ate', 'porque', 'caminho', 'cron', 'fusoHorario',
];
const eventNumberFields = ['tamanho', 'paginas', 'largura', 'altura', 'passos', 'duracaoMs', 'desde'];

// What a stream may yield: the service's event before normalisation.
export function isWorkEvent(value: unknown): value is WorkEvent {
  return (
    isRecord(value) &&
    typeof value.seq === 'number' &&
    Number.isInteger(value.seq) &&
    typeof value.tipo === 'string' &&
    typeof value.em === 'string'
  );
}

export function normaliseWorkEvent(value: unknown): WorkEvent | null {
  if (!isRecord(value)) return null;
  const seq = numberOf(value.seq);
  if (seq === null || !Number.isInteger(seq)) return null;
  const tipo = typeof value.tipo === 'number' && Number.isFinite(value.tipo) ? String(value.tipo) : value.tipo;
  if (typeof tipo !== 'string' || tipo === '') return null;
  const em = typeof value.em === 'string' ? value.em : typeof value.em === 'number' ? String(value.em) : '';
  const event: WorkEvent = { ...value, seq, tipo, em };
  for (const key of eventIdFields) {
    if (!(key in event)) continue;
    const text = idText(event[key]);
    if (text === null) delete event[key];
    else event[key] = text;
  }
  for (const key of eventTextFields) if (key in event && typeof event[key] !== 'string') delete event[key];
  for (const key of eventNumberFields) {
    if (!(key in event)) continue;
    const number = numberOf(event[key]);
    if (number === null) delete event[key];
    else event[key] = number;
  }
  for (const key of ['erro', 'final']) if (key in event && typeof event[key] !== 'boolean') delete event[key];
  if ('opcoes' in event) {
    event.opcoes = Array.isArray(event.opcoes)
      ? event.opcoes.filter((option): option is string => typeof option === 'string' && option.trim() !== '')
      : [];
  }
  if ('itens' in event) event.itens = normalisePlan(event.itens);
  if ('dados' in event && !isRecord(event.dados)) delete event.dados;
  if (tipo === 'plano' && !Array.isArray(event.itens)) event.itens = [];
  if (tipo === 'ferramenta' && typeof event.chamada !== 'string') event.chamada = '';
  if ((tipo === 'passo' || tipo === 'mensagem' || tipo === 'pergunta') && !event.texto) event.texto = '';
  return event;
}

export function normaliseWorkEvents(list: unknown): WorkEvent[] {
  if (!Array.isArray(list)) return [];
  return list.map(normaliseWorkEvent).filter((event): event is WorkEvent => event !== null);
}

const pendingRequiredTexts = ['action', 'label', 'site'];
const pendingTexts = [
  'action', 'label', 'site', 'value', 'detail', 'text', 'name', 'href', 'method', 'currentOrigin', 'targetOrigin',
  'reason', 'classe', 'escalada', 'ferramenta',
];

export function normalisePendingAction(value: unknown): CloudPendingAction | null {
  if (!isRecord(value)) return null;
  const id = idText(value.id);
  if (id === null) return null;
  const action: Record<string, unknown> = { ...value, id };
  for (const key of pendingTexts) {
    if (!(key in action)) continue;
    const text = idText(action[key]);
    if (text !== null) action[key] = text;
    else if (pendingRequiredTexts.includes(key)) action[key] = '';
    else delete action[key];
  }
  for (const key of ['action', 'label', 'site', 'value', 'detail']) if (!(key in action)) action[key] = '';
  if (typeof value.expiresAt === 'string') action.expiresAt = value.expiresAt;
  else if (typeof value.expiresAt === 'number' && Number.isFinite(value.expiresAt)) {
    const at = new Date(value.expiresAt);
    if (Number.isFinite(at.getTime())) action.expiresAt = at.toISOString();
    else delete action.expiresAt;
  } else delete action.expiresAt;
  action.pausada = value.pausada === true;
  const box = Array.isArray(value.highlight) ? value.highlight.map(numberOf) : [];
  action.highlight = box.length === 4 && box.every((n) => n !== null) ? box : null;
  action.riskReasons = stringList(value.riskReasons);
  if (value.risk !== 'high' && value.risk !== 'normal') delete action.risk;
  for (const key of ['approved', 'mismatch', 'submit', 'crossOrigin']) {
    if (typeof action[key] !== 'boolean') delete action[key];
  }
  if (isRecord(value.form) && Array.isArray(value.form.fields)) {
    action.form = {
      ...value.form,
      fields: value.form.fields.filter(isRecord).map((field) => ({
        label: typeof field.label === 'string' ? field.label : '',
        value: typeof field.value === 'string' ? field.value : '',
      })),
    };
  } else delete action.form;
  if (!isRecord(value.conector)) delete action.conector;
  return action as CloudPendingAction;
}

const textOf = (value: unknown, fallback = ''): string => idText(value) ?? fallback;

const optionalTaskTexts = [
  'conversationId', 'estado', 'estadoTarefa', 'url', 'nota', 'resumo', 'motivo', 'esperaAte', 'resultLabel',
];

function withIds<T>(value: unknown, make: (item: Record<string, unknown>, id: string) => T): T[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item) => {
    if (!isRecord(item)) return [];
    const id = idText(item.id);
    return id === null ? [] : [make(item, id)];
  });
}

export function normaliseTask(value: unknown): WorkTask | null {
  if (!isRecord(value)) return null;
  const id = idText(value.id);
  if (id === null) return null;
  const controlo = isRecord(value.controlo) ? idText(value.controlo.id) : null;
  const agendamento = isRecord(value.agendamento) ? idText(value.agendamento.id) : null;
  const processor = isRecord(value.processor) && typeof value.processor.model === 'string' ? value.processor : null;
  const task: WorkTask = {
    ...value,
    id,
    status: textOf(value.status, 'queued'),
    goal: textOf(value.goal),
    result: textOf(value.result),
    error: textOf(value.error),
    steps: stringList(value.steps),
    tokens: numberOf(value.tokens) ?? 0,
    screenshot: typeof value.screenshot === 'string' ? value.screenshot : null,
    pending: normalisePendingAction(value.pending),
    question: normaliseQuestion(value.question),
    controlo:
      controlo !== null && isRecord(value.controlo)
        ? {
            id: controlo,
            motivo: textOf(value.controlo.motivo),
            site: textOf(value.controlo.site),
            desde: textOf(value.controlo.desde),
          }
        : null,
    sessoesGuardadas: stringList(value.sessoesGuardadas),
    sites: stringList(value.sites),
    conectores: withIds(value.conectores, (item, cid) => ({ id: cid, nome: textOf(item.nome, cid) })),
    conectoresPedidos: Array.isArray(value.conectoresPedidos) ? stringList(value.conectoresPedidos) : null,
    agendamento:
      agendamento !== null && isRecord(value.agendamento)
        ? { id: agendamento, titulo: textOf(value.agendamento.titulo) }
        : null,
    anexos: withIds(value.anexos, (item, aid) => ({
      id: aid,
      nome: textOf(item.nome, 'Anexo'),
      mime: textOf(item.mime, 'application/octet-stream'),
      bytes: numberOf(item.bytes) ?? 0,
    })),
    approvalMode: approvalModeOf(value.approvalMode),
    pausa: value.pausa === true,
    retomada: value.retomada === true,
    processor: processor
      ? { model: processor.model as string, base: textOf(processor.base), providers: stringList(processor.providers) }
      : null,
    sessionId: idText(value.sessionId),
  };
  for (const key of optionalTaskTexts) {
    const text = idText(value[key]);
    if (text === null) delete task[key];
    else task[key] = text;
  }
  return task;
}

export function normaliseSessionReply(value: unknown): SessionReply | null {
  if (!isRecord(value)) return null;
  const sessao = normaliseWorkSession(value.sessao);
  return sessao ? { sessao, eventos: normaliseWorkEvents(value.eventos) } : null;
}
