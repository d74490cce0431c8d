// The account's connectors that a cloud task may use: the list, the selection rule, and the two
// ways of choosing (chips under a form, items in the composer's "+" menu).
import { Check, Plug, TriangleAlert } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTransport } from '../../app/providers';
import { addressSource } from '../../app/ui/checked-image';
import { CheckedImg } from '../../app/ui/CheckedImg';
import { workGroupsOf, type WorkConnector } from '../client/work-group';

// Null: every connected connector; otherwise the ids chosen.
export type ConnectorSelection = string[] | null;

export function connectorLabel(connector: WorkConnector): string {
  return connector.servico || connector.nome;
}

export const connectedOf = (list: WorkConnector[] | null) => (list ?? []).filter((c) => c.ligado === true);

export function isSelected(selection: ConnectorSelection, id: string): boolean {
  return selection === null || selection.includes(id);
}

// A click on one connector; a selection that comes to hold every connected one collapses to null.
export function toggleConnector(list: WorkConnector[] | null, selection: ConnectorSelection, id: string): ConnectorSelection {
  const connected = connectedOf(list).map((c) => c.id);
  const start = selection ?? connected;
  const next = start.includes(id) ? start.filter((c) => c !== id) : [...start, id];
  return connected.every((c) => next.includes(c)) ? null : next;
}

function errorTitle(connector: WorkConnector): string | undefined {
  return connector.erro ? `${connectorLabel(connector)}: falhou no último teste (${connector.erro.slice(0, 120)})` : undefined;
}

// The connector list, null until loaded; a failure gives an empty list. A reply that comes after
// the hook was disabled or went away is ignored; while disabled it keeps what it had.
export function useWorkConnectors(enabled = true): WorkConnector[] | null {
  const transport = useTransport();
  const [list, setList] = useState<WorkConnector[] | null>(null);
  useEffect(() => {
    if (!enabled) return;
    const load = workGroupsOf(transport).work?.conectores;
    if (!load) {
      setList([]);
      return;
    }
    let current = true;
    load().then(
      (reply) => current && setList(Array.isArray(reply) ? reply : []),
      () => current && setList([]),
    );
    return () => {
      current = false;
    };
  }, [enabled, transport]);
  return list;
}

interface ConnectorChoiceProps {
  conectores: WorkConnector[] | null;
  selecionados: ConnectorSelection;
  onChange(selection: ConnectorSelection): void;
}

// A connector's logo (or the plug), its label and, after a failed test, a warning.
function ConnectorFace({ connector, size, plus = false }: { connector: WorkConnector; size: number; plus?: boolean }) {
  return (
    <>
      {connector.logo ? (
        <CheckedImg
          source={addressSource(connector.logo)}
          alt=""
          width={size}
          height={size}
          className={plus ? 'vb-plus-logo' : undefined}
          refused={null}
          fallback={<Plug size={size} aria-hidden />}
        />
      ) : (
        <Plug size={size} aria-hidden />
      )}
      {connectorLabel(connector)}
      {connector.erro && <TriangleAlert size={size - 2} className={plus ? 'vb-plus-warn' : undefined} aria-label="com erro" />}
    </>
  );
}

export function ConnectorChips({
  conectores,
  selecionados,
  onChange,
  rotulo = 'Conectores',
  disabled = false,
}: ConnectorChoiceProps & { rotulo?: string; disabled?: boolean }) {
  const connected = connectedOf(conectores);
  if (connected.length === 0) return null;
  const chosen = connected.filter((c) => isSelected(selecionados, c.id)).length;
  return (
    <div className="vb-work-connectors" role="group" aria-label={`${rotulo} que a tarefa pode usar`}>
      <span className="vb-work-connectors-caption">
        <Plug size={14} aria-hidden />
        {rotulo}
        <span className="vb-sr-only">{`: ${chosen} de ${connected.length} escolhidos`}</span>
      </span>
      {connected.map((connector) => {
        const on = isSelected(selecionados, connector.id);
        const label = connectorLabel(connector);
        return (
          <button
            key={connector.id}
            type="button"
            className="vb-work-connector-chip"
            aria-pressed={on}
            disabled={disabled}
            title={errorTitle(connector) ?? `${on ? 'A tarefa pode usar ' : 'A tarefa não usa '}${label}`}
            onClick={() => onChange(toggleConnector(conectores, selecionados, connector.id))}
          >
            <ConnectorFace connector={connector} size={14} />
          </button>
        );
      })}
    </div>
  );
}

export function ConnectorPlusGroup({ conectores, selecionados, onChange }: ConnectorChoiceProps) {
  const connected = connectedOf(conectores);
  if (connected.length === 0) return null;
  return (
    <div className="vb-plus-group" role="group" aria-label="Conectores que a tarefa pode usar">
      <span className="vb-plus-caption">Conectores</span>
      {connected.map((connector) => {
        const on = isSelected(selecionados, connector.id);
        return (
          <button
            key={connector.id}
            type="button"
            role="menuitemcheckbox"
            aria-checked={on}
            className="vb-plus-item"
            title={errorTitle(connector)}
            onClick={() => onChange(toggleConnector(conectores, selecionados, connector.id))}
          >
            <ConnectorFace connector={connector} size={16} plus />
            {on && <Check size={14} aria-hidden />}
          </button>
        );
      })}
    </div>
  );
}
