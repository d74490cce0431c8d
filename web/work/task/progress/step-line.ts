// One line of a task's step feed per event: what the agent did, said as the user reads it.
import type { WorkEvent } from '../../client/task-records';

export type StepIcon = 'passo' | 'ok' | 'erro' | 'revisor' | 'tu' | 'pergunta' | 'controlo';

export interface StepLineData {
  icon: StepIcon;
  texto: string;
  nota?: string;
  // The tool result's structured block, and the tool that made it.
  dados?: Record<string, unknown>;
  ferramenta?: string;
}

// What the feed receives: the line and the event it came from.
export interface FeedLine {
  seq: number;
  linha: StepLineData;
}

const resumeWords = /^(retomada|retomado|retomar|retoma|reinicio|reinício|recuperada|recuperado)$/i;

export function isResumeMarker(event: WorkEvent): boolean {
  if (event.retomada === true || event.retoma === true || event.retomado === true) return true;
  return [event.motivo, event.origem].some((text) => typeof text === 'string' && resumeWords.test(text));
}

export function shortDuration(ms: number): string {
  if (ms < 60_000) return `${Math.max(1, Math.round(ms / 1_000))} s`;
  return `${Math.round(ms / 60_000)} min`;
}

const withNote = (line: StepLineData, nota: string | undefined): StepLineData => (nota ? { ...line, nota } : line);

function toolLine(event: WorkEvent): StepLineData {
  const dados = event.dados;
  const rotulo = event.rotulo ?? '';
  let texto: string;
  if (dados?.tipo === 'pesquisa') {
    const count = Array.isArray(dados.resultados) ? dados.resultados.length : 0;
    texto = `${rotulo}: «${typeof dados.consulta === 'string' ? dados.consulta : ''}» · ${count} resultados`;
  } else {
    texto = event.resultado ? `${rotulo}: ${event.resultado}` : rotulo;
  }
  const line: StepLineData = { icon: event.erro ? 'erro' : 'ok', texto };
  if (dados) line.dados = dados;
  if (event.nome) line.ferramenta = event.nome;
  return line;
}

function decisionLine(event: WorkEvent): StepLineData {
  if (event.decisao === 'escalada') return withNote({ icon: 'revisor', texto: 'O revisor automático pediu a tua decisão' }, event.razao);
  const approved = event.decisao === 'aprovada';
  const phrase = approved
    ? event.por === 'revisor'
      ? 'aprovada pelo revisor automático'
      : event.por === 'site'
        ? 'permitida sempre neste site'
        : 'aprovada por ti'
    : event.decisao === 'expirada'
      ? 'a aprovação expirou'
      : event.por === 'revisor'
        ? 'recusada pelo revisor automático'
        : 'recusada';
  const icon: StepIcon = !approved ? 'erro' : event.por === 'humano' ? 'ok' : 'revisor';
  const texto = event.resumo ? `${event.resumo} — ${phrase}` : phrase;
  return withNote({ icon, texto }, event.por === 'humano' ? undefined : event.razao);
}

function controlLine(event: WorkEvent): StepLineData {
  switch (event.estado) {
    case 'pedido':
      return withNote({ icon: 'controlo', texto: `O agente pediu-te o browser${event.site ? ` em ${event.site}` : ''}` }, event.motivo);
    case 'ativo':
      return { icon: 'tu', texto: 'Assumiste o controlo do browser' };
    case 'expirado':
      return { icon: 'erro', texto: 'Ninguém assumiu o browser a tempo; o agente seguiu sem esse passo' };
    default:
      if (event.porque === 'tempo') return { icon: 'ok', texto: 'O controlo voltou ao agente (tempo máximo)' };
      if (event.porque === 'sem-espectadores') return { icon: 'ok', texto: 'O controlo voltou ao agente (ninguém estava a ver)' };
      return {
        icon: 'ok',
        texto: `Devolveste o browser ao agente${event.duracaoMs !== undefined ? ` ao fim de ${shortDuration(event.duracaoMs)}` : ''}`,
      };
  }
}

export function stepLineOf(event: WorkEvent): StepLineData | null {
  switch (event.tipo) {
    case 'passo':
      return { icon: 'passo', texto: event.texto ?? '' };
    case 'estado':
      return isResumeMarker(event) ? { icon: 'passo', texto: 'Retomada depois de uma atualização do servidor' } : null;
    case 'ferramenta':
      return event.fase === 'fim' ? toolLine(event) : null;
    case 'aprovacao':
      return event.fase === 'decidida' ? decisionLine(event) : null;
    case 'pergunta':
      return event.resposta !== undefined
        ? { icon: 'tu', texto: `Respondeste: ${event.resposta}` }
        : { icon: 'pergunta', texto: event.texto ?? '' };
    case 'mensagem':
      return event.autor === 'utilizador' ? { icon: 'tu', texto: event.texto ?? '' } : null;
    case 'controlo':
      return controlLine(event);
    default:
      return null;
  }
}
