// The work vocabulary the cloud views share, and the normalisers that turn the service's session
// JSON into the records they read. Normalisers never throw: bad values fall back to defaults, unknown
// keys are carried through, and a record without its identifier is null.

export type ApprovalMode = 'manual' | 'automatico';

// Task statuses in which the task still works or waits inside its run; the others end its polling.
export const activeTaskStatuses: readonly string[] = ['queued', 'running', 'approval', 'question'];

// Session states in which the agent is still working or waits inside its run.
export const workingStates = ['queued', 'running', 'approval', 'a_espera'] as const;

export const waitingReasonLabels: Record<string, string> = {
  pergunta: 'Tem uma pergunta',
  checkpoint: 'Pergunta se continua',
  controlo: 'Precisa de ti no browser',
  aprovacao: 'Precisa da tua aprovação',
  plano: 'Plano para aprovar',
};

export interface PlanItem {
  content: string;
  status: 'completed' | 'in_progress' | 'pending';
}

export interface WorkQuestion {
  id: string;
  texto: string;
  opcoes?: string[];
  origem?: string;
}

export interface WorkSessionSummary {
  id: string;
  conversationId: string | null;
  titulo: string;
  estado: string;
  modoAprovacao: ApprovalMode;
  criadaEm: string;
  atualizadaEm: string;
  execucoes: number;
  tarefa: string | null;
  plano: PlanItem[];
  pergunta: WorkQuestion | null;
  seq: number;
  motivo?: string;
  esperaAte?: string;
  [key: string]: unknown;
}

export function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// An identifier: a text, or a finite number as its decimal text.
export function idText(value: unknown): string | null {
  if (typeof value === 'string') return value;
  if (typeof value === 'number' && Number.isFinite(value)) return String(value);
  return null;
}

export function approvalModeOf(value: unknown): ApprovalMode {
  return value === 'automatico' ? 'automatico' : 'manual';
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === 'string' ? value : fallback;
}

function finiteOr(value: unknown, fallback: number): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : fallback;
}

const planStatuses = new Set(['completed', 'in_progress', 'pending']);

export function normalisePlan(value: unknown): PlanItem[] {
  if (!Array.isArray(value)) return [];
  return value.flatMap((item) =>
    isRecord(item) && typeof item.content === 'string' && item.content !== ''
      ? [{ content: item.content, status: planStatuses.has(item.status as string) ? (item.status as PlanItem['status']) : 'pending' }]
      : [],
  );
}

export function normaliseQuestion(value: unknown): WorkQuestion | null {
  if (!isRecord(value)) return null;
  const id = idText(value.id);
  if (id === null) return null;
  const question: WorkQuestion = { id, texto: textOr(value.texto, '') };
  const options = Array.isArray(value.opcoes)
    ? value.opcoes.filter((option): option is string => typeof option === 'string' && option.trim() !== '')
    : [];
  if (options.length > 0) question.opcoes = options;
  if (typeof value.origem === 'string') question.origem = value.origem;
  return question;
}

export function normaliseWorkSession(value: unknown): WorkSessionSummary | null {
  if (!isRecord(value)) return null;
  const id = idText(value.id);
  if (id === null) return null;
  const { motivo, esperaAte, ...rest } = value;
  const session: WorkSessionSummary = {
    ...rest,
    id,
    conversationId: idText(value.conversationId),
    titulo: textOr(value.titulo, 'Tarefa VeboWork'),
    estado: textOr(value.estado, 'queued'),
    modoAprovacao: approvalModeOf(value.modoAprovacao),
    criadaEm: textOr(value.criadaEm, ''),
    atualizadaEm: textOr(value.atualizadaEm, ''),
    execucoes: finiteOr(value.execucoes, 0),
    tarefa: idText(value.tarefa),
    plano: normalisePlan(value.plano),
    pergunta: normaliseQuestion(value.pergunta),
    seq: finiteOr(value.seq, 0),
  };
  if (typeof motivo === 'string') session.motivo = motivo;
  if (typeof esperaAte === 'string') session.esperaAte = esperaAte;
  return session;
}

// The starting requests the chat's composer offers in Work mode, in this order.
export const taskTemplates = [
  {
    id: 'pesquisar',
    titulo: 'Pesquisar e comparar',
    pedido: 'Pesquisa e compara [produtos ou serviços] e faz uma tabela com preços, prós e contras, com as fontes.',
  },
  {
    id: 'formulario',
    titulo: 'Preencher um formulário',
    pedido: 'Preenche o formulário em [https://…] com estes dados: [dados]. Pára antes de enviar para eu confirmar.',
  },
  {
    id: 'apresentacao',
    titulo: 'Criar uma apresentação',
    pedido: 'Cria uma apresentação de 8 diapositivos sobre [tema], com imagens e notas curtas.',
  },
  {
    id: 'monitorizar',
    titulo: 'Monitorizar um site',
    pedido: 'Todos os dias às 9h, vê [https://…] e avisa-me se [o que mudar].',
  },
  {
    id: 'relatorio',
    titulo: 'Relatório de um ficheiro',
    pedido: 'Analisa o ficheiro que anexei e cria um relatório Word com as conclusões principais e uma tabela resumo.',
  },
  { id: 'imagens', titulo: 'Criar imagens', pedido: 'Cria 4 imagens para [uso] no estilo [estilo].' },
] as const;

export type TaskTemplateId = (typeof taskTemplates)[number]['id'];

// The reply to a new task that names no site to start from; the example shop is a build setting.
export const startSiteHint =
  `Diz-me em que site começar — por exemplo: «Compara os preços destes auscultadores em ${__VEBO_WORK_EXAMPLE_SHOP__}». ` +
  'Por agora trabalho num browser e preciso de um site inicial; nas mensagens seguintes desta conversa já não é preciso repeti-lo.';
