// The schedule form's choices: how actions are approved, whether each run opens a new session,
// which model runs it, and when the phone is told.
import type { ApprovalMode } from '../client/records';
import type { Brand, SessionPolicy } from '../client/schedule-records';
import { radioProps, type DraftPartProps } from './schedule-draft';

export function ApprovalChoice({ draft, change, group }: DraftPartProps) {
  const modo = (value: ApprovalMode) => radioProps(group, 'modo', value, draft.modo, (modo) => change({ modo }));
  return (
    <fieldset className="vb-schedule-choice">
      <legend>Aprovação das ações</legend>
      <label className="vb-schedule-option">
        <input {...modo('automatico')} />
        <span>
          <strong>Automático (recomendado)</strong> — o revisor aprova o que é de rotina; apagar e pagar pedem-te sempre.
        </span>
      </label>
      <label className="vb-schedule-option">
        <input {...modo('manual')} />
        <span>
          <strong>Manual</strong> — a execução pausa em cada ação e avisa-te para aprovares.
        </span>
      </label>
    </fieldset>
  );
}

export function SessionAndModel({ draft, change, group }: DraftPartProps) {
  const sessao = (value: SessionPolicy) =>
    radioProps(group, 'sessao', value, draft.politica, (politica) => change({ politica }));
  const marca = (value: Brand) => radioProps(group, 'marca', value, draft.marca, (marca) => change({ marca }));
  return (
    <div className="vb-schedule-pair">
      <fieldset className="vb-schedule-choice">
        <legend>Sessão</legend>
        <label className="vb-schedule-option">
          <input {...sessao('nova')} />
          Nova sessão por execução
        </label>
        <label className="vb-schedule-option">
          <input {...sessao('continuar')} />
          Continuar a mesma sessão
        </label>
      </fieldset>
      <fieldset className="vb-schedule-choice">
        <legend>Modelo</legend>
        <label className="vb-schedule-option">
          <input {...marca('lirvo')} />
          Vebo Lirvo
        </label>
        <label className="vb-schedule-option">
          <input {...marca('ruvel')} />
          Vebo Ruvel (mais barato)
        </label>
      </fieldset>
    </div>
  );
}

export function PhoneNotices({ draft, change }: Omit<DraftPartProps, 'group'>) {
  return (
    <fieldset className="vb-schedule-choice">
      <legend>Avisos no telemóvel</legend>
      <label className="vb-schedule-option">
        <input type="checkbox" checked={draft.avisoFim} onChange={(event) => change({ avisoFim: event.target.checked })} />
        Quando uma execução termina
      </label>
      <label className="vb-schedule-option">
        <input
          type="checkbox"
          checked={draft.avisoPrecisa}
          onChange={(event) => change({ avisoPrecisa: event.target.checked })}
        />
        Quando precisa de mim (aprovação ou pergunta)
      </label>
    </fieldset>
  );
}
