// The one local task's state as the panel and the approval cards read it.
import type { ApprovalDetails } from './approval-details';

export type LocalTaskStatus = 'idle' | 'running' | 'stopping' | 'stopped' | 'failed' | 'completed';
export type LocalWorkBrand = 'zelto' | 'ruvel' | 'lirvo';

export interface LocalTaskStep {
  id: string;
  label: string;
  status: 'running' | 'done' | 'failed';
  detail?: string;
}

export interface StartRequest {
  goal?: string;
  url?: string;
  // Further sites, separated by blanks or commas.
  sites?: string;
}

export interface LocalWorkState {
  status: LocalTaskStatus;
  goal: string;
  brand: LocalWorkBrand;
  setBrand(brand: LocalWorkBrand): void;
  steps: LocalTaskStep[];
  result: string;
  error: string;
  approval: ApprovalDetails | null;
  decide(allow: boolean): void;
  start(request: StartRequest): void;
  stop(): void;
}

export const desktopOnlyText = 'Para executar tarefas, abre o VeboWork na aplicação desktop. Esta página é uma pré-visualização.';
export const httpsStartText = 'Indica o endereço HTTPS do site onde queres começar.';
export const blankGoalText = 'Descreve a tarefa que queres realizar.';
export const closeFailedText = 'Não foi possível fechar o browser. Fecha a janela VeboWork.';
export const taskTimeLimitMs = 10 * 60 * 1000;

const stepLabels: Record<string, string> = {
  work_act: 'Aguardar aprovação da ação',
  work_scroll: 'Deslocar a página',
  work_back: 'Voltar à página anterior',
};

export const stepLabel = (tool: string) => stepLabels[tool] ?? 'Ler página';

export const failRunningSteps = (steps: LocalTaskStep[]) =>
  steps.some((s) => s.status === 'running') ? steps.map((s) => (s.status === 'running' ? { ...s, status: 'failed' as const } : s)) : steps;
