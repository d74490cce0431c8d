// The session's audit log: every page read, proposed action, decision (and who made it), result,
// answer and ending, in the order the service recorded them.
import { isRecord } from '../../client/records';

const kindLabels: Record<string, string> = {
  observe: 'Leitura da página',
  propose: 'Ação proposta',
  decision: 'Decisão',
  result: 'Resultado',
  answer: 'Resposta à pergunta',
  stop: 'Parada',
  end: 'Fim',
  error: 'Erro',
};
const decisionLabels: Record<string, string> = {
  approve: 'aprovada',
  deny: 'recusada',
  escalate: 'escalada para ti',
  expired: 'expirou',
};
const actionLabels: Record<string, string> = { click: 'clique', fill: 'preenchimento', key: 'tecla', drag: 'arrastar' };

const timeFormat = new Intl.DateTimeFormat('pt-PT', { hour: '2-digit', minute: '2-digit', second: '2-digit', hour12: false });

const present = (value: unknown) => value !== undefined && value !== null;
const shown = (value: unknown) => (typeof value === 'string' ? value : JSON.stringify(value));
const labelled = (table: Record<string, string>, value: unknown) =>
  typeof value === 'string' && Object.hasOwn(table, value) ? table[value] : shown(value);

function deciderOf(by: unknown): string {
  if (!present(by)) return '';
  if (by === 'revisor') return 'revisor automático';
  if (by === 'site') return '"permitir sempre"';
  return 'tu';
}

export function auditKindLabel(entry: Record<string, unknown>): string {
  return present(entry.kind) ? labelled(kindLabels, entry.kind) : '';
}

export function auditTime(entry: Record<string, unknown>): string {
  const at = typeof entry.at === 'string' ? Date.parse(entry.at) : NaN;
  return Number.isFinite(at) ? timeFormat.format(at) : '';
}

// The entry's particulars after its kind and time, joined by " · ".
export function auditDetails(entry: Record<string, unknown>): string {
  const parts: string[] = [];
  if (present(entry.decision)) parts.push([labelled(decisionLabels, entry.decision), deciderOf(entry.by)].filter(Boolean).join(' · '));
  if (present(entry.action)) parts.push(labelled(actionLabels, entry.action));
  const subject = present(entry.text) ? entry.text : entry.url;
  if (present(subject)) parts.push(shown(subject));
  if (present(entry.value)) parts.push(`"${shown(entry.value)}"`);
  if (typeof entry.executed === 'boolean') parts.push(entry.executed ? 'executada' : 'não executada');
  if (present(entry.reason)) parts.push(shown(entry.reason));
  const message = present(entry.message) ? entry.message : entry.error;
  if (present(message)) parts.push(shown(message));
  if (present(entry.always)) parts.push(`sempre em ${shown(entry.always)}`);
  return parts.join(' · ');
}

export function AuditLog({ entradas, aCorrer = false }: { entradas: unknown[]; aCorrer?: boolean }) {
  const entries = entradas.filter(isRecord);
  if (entries.length === 0) {
    return (
      <p className="vb-work-audit-vazio">
        {aCorrer
          ? 'Ainda não há ações registadas. Aparecem aqui assim que o agente ler uma página ou fizer alguma coisa.'
          : 'Esta execução terminou sem ler páginas nem fazer ações.'}
      </p>
    );
  }
  return (
    <ol className="vb-work-audit" aria-label="Registo da tarefa">
      {entries.map((entry, index) => {
        const time = auditTime(entry);
        const details = auditDetails(entry);
        return (
          <li key={index} data-tipo={typeof entry.kind === 'string' ? entry.kind : undefined}>
            <strong>{auditKindLabel(entry)}</strong>
            {time && <time dateTime={String(entry.at)}>{time}</time>}
            {details && <span>{details}</span>}
          </li>
        );
      })}
    </ol>
  );
}
