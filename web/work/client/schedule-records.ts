// Scheduled tasks as the service keeps them, and what the schedule form sends.
import type { ApprovalMode } from './records';

export type ScheduleState = 'ativo' | 'pausado' | 'erro' | 'pendente';
export type SessionPolicy = 'nova' | 'continuar';
export type Brand = 'lirvo' | 'ruvel';

// What a schedule does, as the form edits it.
interface ScheduleTask {
  titulo: string;
  objetivo: string;
  modoAprovacao: ApprovalMode;
  marca: Brand;
  sites: string[];
  // Null: every connected connector.
  conectores: string[] | null;
  avisos: { fim: boolean; precisaDeMim: boolean };
  politicaSessao: SessionPolicy;
}

export interface Schedule extends ScheduleTask {
  id: string;
  gatilho: { cron: string; fusoHorario: string };
  estado: ScheduleState;
  descricao: string;
  proximaEm?: string | null;
  ultimaEm?: string | null;
  ultimoResultado?: string | null;
  [key: string]: unknown;
}

// The body of a create or an update (the form writes its keys in the order the service reads them).
export interface ScheduleBody extends ScheduleTask {
  cron: string;
  fusoHorario: string;
  origemSessionId?: string;
}

export interface ScheduleLimits {
  max: number;
  intervaloMinimoMin: number;
}

export interface ScheduleRunFile {
  id: string;
  nome: string;
  url: string;
}

export interface ScheduleRun {
  id: string;
  agendadaPara: string;
  manual: boolean;
  resultado: string;
  detalhe: string;
  ficheiros: ScheduleRunFile[];
  conversationId?: string | null;
  [key: string]: unknown;
}
