// The card on which the user allows or refuses the one action the task waits for.
import { Shield, TriangleAlert } from 'lucide-react';
import type { ReactNode } from 'react';
import type { ApprovalDetails } from './approval-details';
import { useLocalWork } from './LocalWorkProvider';

export function approvalVerb(details: ApprovalDetails): string {
  if (details.action === 'fill') return 'Preencher campo';
  if (details.submit) return 'Enviar formulário';
  if (details.crossOrigin) return 'Abrir outro site';
  return 'Clicar';
}

function Term({ label, children, className }: { label: string; children: ReactNode; className?: string }) {
  return (
    <>
      <dt>{label}</dt>
      <dd className={className}>{children}</dd>
    </>
  );
}

function ApprovalTerms({ details }: { details: ApprovalDetails }) {
  const { form } = details;
  return (
    <dl className="vb-work-approval-terms">
      <Term label="Texto visível">{details.text || '(sem texto)'}</Term>
      <Term label="Nome acessível">
        {details.name || '(sem nome)'}
        {details.mismatch ? ' · diferente do texto visível' : ''}
      </Term>
      <Term label="Página atual">{details.site}</Term>
      {details.href !== '' && (
        <Term label={details.method ? `Destino (${details.method.toUpperCase()})` : 'Destino'}>
          {details.href}
          {details.crossOrigin ? ` · outro site: ${details.targetOrigin}` : ''}
        </Term>
      )}
      {details.action === 'fill' && (
        <Term label="Texto a introduzir" className="vb-work-approval-text">
          {details.value}
        </Term>
      )}
      {form && (
        <>
          <Term label="Formulário · destino">{form.action}</Term>
          {form.fields.map((field, index) => (
            <Term key={index} label={field.label}>
              {field.value || '(vazio)'}
            </Term>
          ))}
        </>
      )}
      {details.reason !== '' && <Term label="Justificação do modelo (não verificada)">{details.reason}</Term>}
    </dl>
  );
}

export function ApprovalCard({ inline = false }: { inline?: boolean }) {
  const work = useLocalWork();
  const details = work?.approval;
  if (!work || !details) return null;
  const high = details.risk === 'high';
  const verb = approvalVerb(details);
  const classes = ['vb-work-approval-card', inline && 'is-inline', high && 'is-high-risk'].filter(Boolean).join(' ');
  return (
    <section className={classes} role={inline ? 'group' : 'alertdialog'} aria-label="Aprovar ação do VeboWork" aria-describedby="work-approval-description">
      <header className="vb-work-approval-header">
        {high ? <TriangleAlert aria-hidden="true" size={16} /> : <Shield aria-hidden="true" size={16} />}
        <span>{high ? 'Confirmação reforçada' : 'O VeboWork precisa de ti'}</span>
      </header>
      <p id="work-approval-description">
        {verb}: <strong>{details.text || details.name || 'Elemento sem nome'}</strong>
      </p>
      {high && (
        <ul className="vb-work-approval-risks">
          {details.riskReasons.map((reason) => (
            <li key={reason}>{reason}</li>
          ))}
        </ul>
      )}
      <ApprovalTerms details={details} />
      <p className="vb-work-approval-note">
        {high
          ? 'Esta ação pode enviar dados, pagar, apagar ou sair do site e pode não ser reversível. Confirma o destino e o conteúdo.'
          : 'Confirma o destino e o conteúdo. A página pode tentar desviar a tarefa.'}
      </p>
      <div className="vb-work-approval-actions">
        <button type="button" onClick={() => work.decide(false)}>
          Recusar
        </button>
        <button type="button" onClick={() => work.stop()}>
          Parar tarefa
        </button>
        <button type="button" className="vb-work-start" onClick={() => work.decide(true)}>
          {high ? `Sim, ${verb.toLowerCase()}` : 'Permitir uma vez'}
        </button>
      </div>
    </section>
  );
}
