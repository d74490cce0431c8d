// What the approval card says about a pending action, worked out once from the record: the phrase
// that names the action, whether it asks for the reinforced form, its warnings and its deadline.
import type { CloudPendingAction } from '../../client/task-records';

export interface PendingFacts {
  reinforced: boolean;
  tool: string;
  codeTool: boolean;
  openSite: boolean;
  phrase: string;
  alwaysSite: string | null;
  decided: boolean;
  host: string;
  warnings: string[];
  detailsOpen: boolean;
  title: string;
  primaryLabel: string;
}

const phraseLimit = 60;

// The host of a site without its leading "www" label; connector pseudo-sites ("mcp:…") have none.
export function siteHost(site: string | undefined): string {
  if (!site || site.startsWith('mcp:')) return '';
  for (const address of [site, `https://${site}`]) {
    try {
      const host = new URL(address).host;
      if (host) return host.replace(/^www\./i, '');
    } catch {
      // Not an address with a scheme; tried once more as a bare host.
    }
  }
  return '';
}

function shortLabel(pending: CloudPendingAction): string {
  const text = (pending.text || pending.label).replace(/\s+/g, ' ').trim();
  return text.length > phraseLimit ? `${text.slice(0, phraseLimit - 1)}…` : text;
}

const connectorText = (value: unknown) => (value === undefined || value === null ? '' : String(value));

export function actionPhrase(pending: CloudPendingAction): string {
  const tool = pending.action === 'ferramenta' ? (pending.ferramenta ?? '') : '';
  const label = shortLabel(pending);
  if (tool === 'terminal') return 'correr este comando';
  if (tool === 'python') return 'correr este script Python';
  if (tool === 'ler_pagina') {
    const host = siteHost(pending.site);
    return host ? `ler ${host}` : 'ler esta página';
  }
  if (tool === 'abrir_site') return `abrir ${siteHost(pending.site)}`;
  if (pending.action === 'fill') return label ? `preencher «${label}»` : 'preencher este campo';
  if (pending.submit) return 'enviar este formulário';
  if (pending.crossOrigin) {
    const target = siteHost(pending.targetOrigin);
    return target ? `abrir outro site (${target})` : 'abrir outro site';
  }
  if (pending.conector) return `usar ${connectorText(pending.conector.servidor)} · ${connectorText(pending.conector.ferramenta)}`;
  if (pending.action === 'ferramenta') return 'executar esta ação';
  return label ? `clicar em «${label}»` : 'clicar neste elemento';
}

export const mismatchWarning = 'O nome acessível do botão é diferente do texto visível.';

// Each warning once, and none that the reviewer's own reason already says.
export function warningsOf(pending: CloudPendingAction, reinforced: boolean): string[] {
  const candidates = [
    ...(reinforced ? pending.riskReasons : []),
    ...(pending.mismatch ? [mismatchWarning] : []),
    ...(pending.crossOrigin && pending.targetOrigin ? [`Vai para outro site: ${pending.targetOrigin}`] : []),
  ];
  const escalada = pending.escalada ?? '';
  return [...new Set(candidates)].filter((warning) => !escalada.includes(warning));
}

const riskyConnectorClasses = ['externo', 'destrutivo', 'pagamento'];

export function pendingFacts(pending: CloudPendingAction): PendingFacts {
  const reinforced = pending.risk === 'high';
  const tool = pending.action === 'ferramenta' ? (pending.ferramenta ?? '') : '';
  const openSite = tool === 'abrir_site';
  const phrase = actionPhrase(pending);
  const alwaysSite =
    pending.classe === 'escrita' && pending.currentOrigin ? pending.currentOrigin : openSite ? pending.site : null;
  return {
    reinforced,
    tool,
    codeTool: tool === 'terminal' || tool === 'python',
    openSite,
    phrase,
    alwaysSite: alwaysSite || null,
    decided: pending.approved !== undefined,
    host: siteHost(pending.site),
    warnings: warningsOf(pending, reinforced),
    detailsOpen:
      reinforced ||
      (!!pending.submit && !!pending.form) ||
      (!!pending.conector && riskyConnectorClasses.includes(pending.classe ?? '')),
    title: openSite
      ? `O agente quer abrir ${siteHost(pending.site)}`
      : reinforced
        ? `Queres mesmo ${phrase}?`
        : `Posso ${phrase}?`,
    primaryLabel: !openSite && reinforced ? `Sim, ${phrase}` : 'Permitir',
  };
}

// The deadline line: `left` is the seconds left, or null when the action has no deadline.
export function deadlineText(left: number | null, paused: boolean): string {
  if (left === null) return '';
  if (paused) return 'Prazo em pausa enquanto controlas o browser.';
  if (left > 600) return 'À espera de ti';
  if (left > 0) return `Expira em ${Math.floor(left / 60)}:${String(left % 60).padStart(2, '0')}; sem resposta, a tarefa pára sem agir.`;
  return 'A aprovação expirou.';
}

export const riskClassLabels: Record<string, string> = {
  escrita: 'Altera dados',
  externo: 'Envia ou altera dados no serviço',
  destrutivo: 'Pode apagar ou cancelar',
  pagamento: 'Mexe em dinheiro',
};
