// The account's VeboWork preferences, kept on the service: the approval mode of new tasks, planning
// first, the permissions granted for always, and (a part of its own) the phone notifications. A
// change shows only once the service has answered with the whole record.
import { Plug, Trash2 } from 'lucide-react';
import { useEffect, useState, type ReactNode } from 'react';
import { useTransport } from '../../app/providers';
import type { ApprovalMode } from '../client/records';
import { workGroupsOf, type WorkPreferencesChange, type WorkPreferencesRecord } from '../client/work-group';

export interface WorkPreferencesProps {
  parte?: 'vebowork' | 'notificacoes';
}

const approvalOptions: { value: ApprovalMode; rotulo: string; nota: string }[] = [
  { value: 'manual', rotulo: 'Manual', nota: 'Cada clique e preenchimento pede a tua aprovação.' },
  {
    value: 'automatico',
    rotulo: 'Automático',
    nota: 'Um revisor (modelo Vebo) aprova as ações de rotina e escala o que for incerto. Apagar, pagar e transferir pedem-te sempre; cada aprovação automática fica no registo com a razão.',
  },
];

function SwitchRow(props: {
  definicao: string;
  titulo: string;
  nota: string;
  checked: boolean;
  disabled: boolean;
  onChange(on: boolean): void;
}) {
  return (
    <label className="vb-preference-row" data-definicao={props.definicao}>
      <span className="vb-preference-text">
        <span className="vb-preference-title">{props.titulo}</span>
        <span className="vb-preference-note">{props.nota}</span>
      </span>
      <input
        type="checkbox"
        role="switch"
        className="vb-switch"
        checked={props.checked}
        disabled={props.disabled}
        onChange={(event) => props.onChange(event.target.checked)}
      />
    </label>
  );
}

export function WorkPreferences({ parte = 'vebowork' }: WorkPreferencesProps) {
  const work = workGroupsOf(useTransport()).work;
  const load = work?.preferences;
  const save = work?.setPreferences;
  const [record, setRecord] = useState<WorkPreferencesRecord | null>(null);
  const [error, setError] = useState('');
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    if (!load) return;
    let mounted = true;
    load().then(
      (reply) => mounted && setRecord(reply),
      () => mounted && setError('Não foi possível carregar as definições do VeboWork.'),
    );
    return () => {
      mounted = false;
    };
  }, [load]);

  if (!load || !save) return null;

  const errorLine = error ? (
    <p className="vb-def-nota" role="alert">
      {error}
    </p>
  ) : null;

  if (!record) {
    return errorLine ?? <p className="vb-def-nota">A carregar…</p>;
  }

  async function change(body: WorkPreferencesChange) {
    if (saving || !save) return;
    setSaving(true);
    setError('');
    try {
      setRecord(await save(body));
    } catch {
      setError('Não foi possível guardar.');
    } finally {
      setSaving(false);
    }
  }

  if (parte === 'notificacoes') {
    return (
      <>
        <SwitchRow
          definicao="notifications.vebowork"
          titulo="Avisos do VeboWork no telemóvel"
          nota="Quando uma tarefa termina, falha ou precisa de ti. Vale para a tua conta."
          checked={record.notificar === true}
          disabled={saving}
          onChange={(on) => void change({ notificar: on })}
        />
        {errorLine}
      </>
    );
  }

  const planFirst = record.planoAntes === undefined || record.planoAntes === 'perguntar';
  const sites = Array.isArray(record.sites) ? record.sites : [];
  return (
    <>
      <div className="vb-def-bloco" data-definicao="vebowork.aprovacao" role="radiogroup" aria-labelledby="vb-work-modo-titulo">
        <h3 id="vb-work-modo-titulo" className="vb-def-titulo">
          Modo de aprovação
        </h3>
        <p className="vb-def-nota">Como o agente te pede autorização nas tarefas novas.</p>
        {approvalOptions.map((option) => (
          <label key={option.value} className="vb-def-opcao">
            <input
              type="radio"
              name="vb-work-modo"
              value={option.value}
              checked={record.modoAprovacao === option.value}
              disabled={saving}
              onChange={() => void change({ modoAprovacao: option.value })}
            />
            <span>
              <span className="vb-def-opcao-titulo">{option.rotulo}</span>
              <span className="vb-def-nota">{option.nota}</span>
            </span>
          </label>
        ))}
      </div>
      <SwitchRow
        definicao="vebowork.planear"
        titulo="Planear antes de agir"
        nota="Nas tarefas longas, mostra o plano antes de começar — podes aprovar ou editar."
        checked={planFirst}
        disabled={saving}
        onChange={(on) => void change({ planoAntes: on ? 'perguntar' : 'automatico' })}
      />
      <div className="vb-def-bloco" data-definicao="vebowork.permissoes">
        <h3 className="vb-def-titulo">Permissões guardadas</h3>
        <p className="vb-def-nota">O que escolheste «permitir sempre». Revoga quando quiseres.</p>
        <h4 className="vb-def-subtitulo">Sites</h4>
        {sites.length === 0 ? (
          <p className="vb-def-nota">
            Nenhum. Numa aprovação de um clique ou preenchimento simples, escolhe «Permitir sempre» para o site. Envios,
            eliminações e pagamentos perguntam sempre.
          </p>
        ) : (
          <PermissionList
            items={sites.map((site) => ({
              key: site.origem,
              content: site.origem.replace(/^https:\/\//, ''),
              label: `Revogar ${site.origem}`,
              revoke: () => void change({ removerSite: site.origem }),
            }))}
            disabled={saving}
          />
        )}
        {Array.isArray(record.ferramentas) && (
          <>
            <h4 className="vb-def-subtitulo">Ferramentas de conectores</h4>
            {record.ferramentas.length === 0 ? (
              <p className="vb-def-nota">
                Nenhuma. Numa aprovação de uma ferramenta de um conector que só altera dados (não envia, não apaga),
                escolhe «Permitir sempre esta ferramenta».
              </p>
            ) : (
              <PermissionList
                items={record.ferramentas.map((tool) => ({
                  key: `${tool.servidor}:${tool.ferramenta}`,
                  content: (
                    <>
                      <Plug size={13} aria-hidden /> {tool.servidorNome} · <code>{tool.ferramenta}</code>
                    </>
                  ),
                  label: `Revogar ${tool.servidorNome} ${tool.ferramenta}`,
                  revoke: () => void change({ removerFerramenta: { servidor: tool.servidor, ferramenta: tool.ferramenta } }),
                }))}
                disabled={saving}
              />
            )}
          </>
        )}
      </div>
      {errorLine}
    </>
  );
}

function PermissionList({
  items,
  disabled,
}: {
  items: { key: string; content: ReactNode; label: string; revoke(): void }[];
  disabled: boolean;
}) {
  return (
    <ul className="vb-def-lista">
      {items.map((item) => (
        <li key={item.key}>
          <span>{item.content}</span>
          <button type="button" className="vb-def-botao" aria-label={item.label} disabled={disabled} onClick={item.revoke}>
            <Trash2 size={13} aria-hidden /> Revogar
          </button>
        </li>
      ))}
    </ul>
  );
}
