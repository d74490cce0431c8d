import type { ApprovalRequest } from '../../agent/types';
import { lineDiff, unifiedDiff } from '../diff/line-diff';

export interface ApprovalDetail {
  text?: string;
  // False when the text leaves part of the change out (the phone cannot see all of it).
  complete: boolean;
  added?: number;
  removed?: number;
}

const detailLimit = 3800;

// The text that describes a request to someone who cannot see the workspace.
export function approvalDetail(request: ApprovalRequest): ApprovalDetail {
  const { patch } = request;
  if (patch) {
    const diff = lineDiff(patch.antes, patch.depois);
    const text = unifiedDiff(diff, patch.caminho);
    const counts = { added: diff.adicionadas, removed: diff.removidas };
    if (text.length <= detailLimit && !diff.truncado) return { text, complete: true, ...counts };
    const lines = text.split('\n');
    const kept: string[] = [];
    let size = 0;
    for (const line of lines) {
      if (size + line.length + 1 > detailLimit - 120) break;
      kept.push(line);
      size += line.length + 1;
    }
    const newFile = patch.antes === '' ? 'ficheiro novo, ' : '';
    kept.push(`… ${lines.length - kept.length} linhas do diff não cabem aqui (${newFile}+${diff.adicionadas} \u2212${diff.removidas}).`);
    return { text: kept.join('\n'), complete: false, ...counts };
  }
  if (request.detail !== undefined) {
    if (request.detail.length <= detailLimit) return { text: request.detail, complete: true };
    return { text: `${request.detail.slice(0, 3760)}\n… (cortado)`, complete: false };
  }
  return { complete: true };
}

export interface PendingApproval {
  id: string;
  kind: string;
  summary: string;
  detail?: string;
  requiresLocalReview?: true;
}

// The record of a question waiting for an answer, as the session mirror sends it.
export function pendingApproval(request: ApprovalRequest, id = `ap_${crypto.randomUUID()}`): PendingApproval {
  const detail = approvalDetail(request);
  const record: PendingApproval = { id, kind: request.kind, summary: request.summary };
  if (detail.text !== undefined) record.detail = detail.text;
  if (!detail.complete) record.requiresLocalReview = true;
  return record;
}
