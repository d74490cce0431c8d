import type { ApprovalRequest } from '../../agent/types';

export function approvalQuestion(request: ApprovalRequest): string {
  if (request.kind === 'bash') return 'Executar este comando?';
  if (request.kind === 'fetch') return 'Ir buscar este URL?';
  return 'Aplicar esta alteração?';
}
