// The approval card of a cloud task's pending action: a plain question for an ordinary action, the
// reinforced form with its warnings for a risky one, the deadline, where on the page the action
// lands, the details behind it, and the "allow always" offers where they apply.
import { TriangleAlert } from 'lucide-react';
import type { ReactNode } from 'react';
import type { CloudPendingAction } from '../../client/task-records';
import { McpCallBlock } from './McpCallBlock';
import { ScreenshotView } from './ScreenshotView';
import { deadlineText, pendingFacts, siteHost, type PendingFacts } from './pending-action';

export type CardDecision = 'approve' | 'deny';

export interface PendingActionCardProps {
  pending: CloudPendingAction;
  screenshot: string | null;
  busy: boolean;
  // Seconds left to decide, or null when the action has no deadline.
  left: number | null;
  pausada: boolean;
  onDecide(decision: CardDecision, always: boolean): void;
}

const toolAlwaysTitle =
  'Aprova esta chamada e, daqui para a frente, esta ferramenta deste conector sem perguntar. Envios, eliminações e pagamentos continuam a perguntar. Revogas nas Definições › VeboWork.';
const openSiteAlwaysTitle =
  'Aprova e, daqui para a frente, deixa o agente abrir este site sem perguntar (e fazer nele cliques e preenchimentos simples). Envios, eliminações e pagamentos continuam a perguntar. Revogas nas Definições.';
const siteAlwaysTitle =
  'Aprova esta ação e, daqui para a frente, cliques e preenchimentos simples neste site. Envios, eliminações e pagamentos continuam a perguntar. Revogas nas Definições.';

export function PendingActionCard({ pending, screenshot, busy, left, pausada, onDecide }: PendingActionCardProps) {
  const facts = pendingFacts(pending);
  const expired = left !== null && left <= 0;
  const approveDisabled = busy || facts.decided || expired;
  const headline = [facts.openSite ? '' : facts.host, deadlineText(left, pausada)].filter((part) => part !== '').join(' · ');
  const label = facts.reinforced ? 'Confirmação reforçada' : 'Aprovação pedida';
  return (
    <div
      className={facts.reinforced ? 'vb-work-confirm is-high' : 'vb-work-confirm'}
      role="group"
      aria-label={label}
      data-risco={facts.reinforced ? 'alto' : undefined}
    >
      {facts.reinforced && (
        <p className="vb-work-confirm-kicker">
          <TriangleAlert size={14} aria-hidden /> Confirmação reforçada
        </p>
      )}
      <p className="vb-work-confirm-title">{facts.title}</p>
      {headline && <p className="vb-work-confirm-prazo">{headline}</p>}
      {pending.escalada && <p className="vb-work-confirm-escalada">{`O revisor automático pediu a tua decisão: ${pending.escalada}`}</p>}
      {facts.warnings.length > 0 && (
        <ul className="vb-work-confirm-avisos">
          {facts.warnings.map((warning) => (
            <li key={warning}>{warning}</li>
          ))}
        </ul>
      )}
      {facts.openSite && pending.value && <p>{`Motivo do agente (não verificado): ${pending.value}`}</p>}
      {facts.codeTool && (
        <pre className="vb-work-confirm-codigo" tabIndex={0} aria-label="O que vai correr">
          {pending.detail}
        </pre>
      )}
      {screenshot && <ScreenshotView screenshot={screenshot} highlight={pending.highlight} />}
      <details className="vb-work-confirm-detalhes" open={facts.detailsOpen}>
        <summary>Detalhes </summary>
        <PendingDetails pending={pending} facts={facts} />
      </details>
      <div className="vb-work-confirm-actions">
        <button type="button" disabled={busy || facts.decided} onClick={() => onDecide('deny', false)}>
          Recusar
        </button>
        <button
          type="button"
          className={facts.reinforced ? 'is-primary is-danger' : 'is-primary'}
          disabled={approveDisabled}
          onClick={() => onDecide('approve', false)}
        >
          {facts.primaryLabel}
        </button>
        {pending.classe === 'escrita' && pending.conector && (
          <button type="button" title={toolAlwaysTitle} disabled={approveDisabled} onClick={() => onDecide('approve', true)}>
            Permitir sempre esta ferramenta
          </button>
        )}
        {facts.alwaysSite && !pending.conector && (
          <button
            type="button"
            title={facts.openSite ? openSiteAlwaysTitle : siteAlwaysTitle}
            disabled={approveDisabled}
            onClick={() => onDecide('approve', true)}
          >
            {facts.openSite ? 'Permitir sempre este site' : `Permitir sempre em ${siteHost(facts.alwaysSite)}`}
          </button>
        )}
      </div>
    </div>
  );
}

function Line({ children }: { children: ReactNode }) {
  return <p className="vb-work-confirm-linha">{children}</p>;
}

// Everything behind the action, in the order the user checks it.
function PendingDetails({ pending, facts }: { pending: CloudPendingAction; facts: PendingFacts }) {
  const { codeTool, openSite, tool } = facts;
  const visible = pending.text || pending.label;
  const form = pending.form;
  return (
    <div className="vb-work-confirm-corpo">
      {pending.conector ? (
        <McpCallBlock conector={pending.conector} risco={pending.classe} />
      ) : (
        !codeTool &&
        !openSite &&
        visible && (
          <Line>
            {pending.action === 'ferramenta' ? 'Ação' : 'Texto visível'}: <strong>{visible}</strong>
          </Line>
        )
      )}
      {pending.name !== undefined && (
        <Line>{`Nome acessível: ${pending.name || '(sem nome)'}${pending.mismatch ? ' · diferente do texto visível' : ''}`}</Line>
      )}
      {pending.href && (
        <Line>
          {`Destino${pending.method ? ` (${pending.method.toUpperCase()})` : ''}: ${pending.href}`}
          {pending.crossOrigin && pending.targetOrigin ? ` · outro site: ${pending.targetOrigin}` : ''}
        </Line>
      )}
      {!tool && !pending.conector && pending.site && <Line>{`Página atual: ${pending.site}`}</Line>}
      {openSite && pending.detail && <p>{pending.detail}</p>}
      {!openSite && pending.value && <pre>{codeTool ? `Argumentos: ${pending.value}` : pending.value}</pre>}
      {!pending.conector &&
        (form ? (
          <>
            <Line>Dados do formulário:</Line>
            <pre>
              {[
                `${String(form.method ?? '').toUpperCase()} ${String(form.action ?? '')}`,
                ...form.fields.map((field) => `${field.label}: ${field.value || '(vazio)'}`),
              ].join('\n')}
            </pre>
          </>
        ) : (
          !codeTool && !openSite && pending.detail && <pre>{pending.detail}</pre>
        ))}
      {!facts.reinforced && pending.riskReasons.length > 0 && (
        <ul className="vb-work-confirm-razoes">
          {pending.riskReasons.map((reason) => (
            <li key={reason}>{reason}</li>
          ))}
        </ul>
      )}
      {pending.reason && (
        <Line>
          Justificação do modelo (não verificada): <em>{pending.reason}</em>
        </Line>
      )}
    </div>
  );
}
