// What the approval card shows of a prepared action, with the warnings that make it high risk.
import type { Observation, ObservedElement, ObservedForm } from './observation';
import { redactPaymentData } from './redact';
import type { PreparedAction } from './work-bridge';

// The element's `text`, `name` and `mismatch`; `href`, `method` and `submit` of a click alone.
export interface ApprovalDetails extends Pick<ObservedElement, 'text' | 'name' | 'mismatch' | 'href' | 'method' | 'submit'> {
  action: 'click' | 'fill';
  site: string;
  targetOrigin: string;
  crossOrigin: boolean;
  value: string;
  form: Pick<ObservedForm, 'action' | 'method' | 'fields'> | null;
  reason: string;
  risk: 'high' | 'normal';
  riskReasons: string[];
}

const irreversible =
  /\b(delete|remove|erase|destroy|unsubscribe|deactivate|cancel (my |the )?(subscription|account|order|plan|membership)|close (my )?account|pay|payment|buy|purchase|place order|order now|checkout|check out|transfer|send money|donate|confirm (the )?(payment|order|purchase))\b|eliminar|apagar|remover|excluir|anular|desativar|cancelar (a |o )?(subscri[cç][aã]o|assinatura|conta|encomenda|pedido|plano)|fechar (a )?conta|desinscrever|pagar|pagamento|comprar|compra\b|encomendar|finalizar (a )?(compra|encomenda)|transferir|transfer[eê]ncia|enviar dinheiro|doar|donativo|subscrever|confirmar (o |a )?(pagamento|pedido|encomenda|compra)/i;

function originOf(address: string): string | null {
  try {
    return new URL(address).origin;
  } catch {
    return null;
  }
}

export function approvalDetails(observation: Observation, action: PreparedAction & { reason: string }): ApprovalDetails {
  const element = observation.elements.find((e) => e.id === action.target)!;
  const click = action.action === 'click';
  const field = element.kind === 'field';
  const href = click && !field ? element.href : '';
  const listed = click && element.form >= 0 ? observation.forms[element.form] : undefined;
  const form = listed ? { action: listed.action, method: listed.method, fields: listed.fields } : null;
  const submit = click && element.submit;

  const pageOrigin = originOf(observation.url) ?? '';
  const targetOrigin = (href !== '' ? originOf(href) : null) ?? pageOrigin;
  const crossOrigin = targetOrigin !== pageOrigin;

  const riskReasons: string[] = [];
  if (submit) riskReasons.push(element.method === 'post' ? 'Envia um formulário (POST).' : 'Envia um formulário.');
  if (click && irreversible.test([element.text, element.name, href, form?.action ?? ''].join(' '))) {
    riskReasons.push('Parece apagar, cancelar, pagar, comprar ou transferir algo.');
  }
  if (crossOrigin) riskReasons.push(`Abre outro site: ${targetOrigin || 'destino desconhecido'}.`);
  if (element.mismatch) riskReasons.push('O nome acessível do elemento é diferente do texto visível.');

  return {
    action: action.action,
    site: observation.url,
    targetOrigin,
    crossOrigin,
    text: element.text,
    name: element.name,
    mismatch: element.mismatch,
    href,
    method: click && !field ? element.method : '',
    submit,
    value: click ? '' : action.value,
    form,
    reason: redactPaymentData(action.reason.replace(/\s+/g, ' ').trim().slice(0, 300)),
    risk: riskReasons.length > 0 ? 'high' : 'normal',
    riskReasons,
  };
}
