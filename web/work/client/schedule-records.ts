// Scheduled tasks as the service keeps them, and what the schedule form sends.
import type { ApprovalMode } from './records';

export type ScheduleState = 'ativo' | 'pausado' | 'erro' | 'pendente';
export type SessionPolicy = 'nova' | 'continuar';
export type Brand = 'lirvo' | 'ruvel';

export interface Schedule {
  id: string;
  titulo: string;
  objetivo: string;
  gatilho: { cron: string; fusoHorario: string };
  modoAprovacao: ApprovalMode;
  marca: Brand;
  sites: string[];
  // Null: every connected connector.
  conectores: string[] | null;
  avisos: { fim: boolean; precisaDeMim: boolean };
  politicaSessao: SessionPolicy;
  estado: ScheduleState;
  descricao: string;
  proximaEm?: string | null;
  ultimaEm?: string | null;
  ultimoResultado?: string | null;
  [key: string]: unknown;
}

// The body of a create or an update, in the order the service reads it.
export interface ScheduleBody {
  titulo: string;
  objetivo: string;
  cron: string;
  fusoHorario: string;
  modoAprovacao: ApprovalMode;
  marca: Brand;
  sites: string[];
  conectores: string[] | null;
  avisos: { fim: boolean; precisaDeMim: boolean };
  politicaSessao: SessionPolicy;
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
