import { ArrowUp, Square } from 'lucide-react';
import type { RefObject } from 'react';
import { SelectMenu } from '../../../app/ui/SelectMenu';
import type { CodeBrand, CodeEffort } from '../../preferences';
import { brandLabels, effortLabels } from '../labels';
import type { AgentsPerRequest } from '../task-request';
import type { RequestSettings, RequestSettingsHandlers } from '../use-request-settings';

const agentOptions: { value: AgentsPerRequest; label: string }[] = [
  { value: '0', label: 'Sem subagentes' },
  { value: '1', label: '1 agente de cada vez' },
  { value: '2', label: 'Até 2 em paralelo' },
  { value: '4', label: 'Até 4 em paralelo' },
];
const brandOptions = (Object.keys(brandLabels) as CodeBrand[]).map((value) => ({ value, label: brandLabels[value] }));
const effortOptions = (Object.keys(effortLabels) as CodeEffort[]).map((value) => ({ value, label: effortLabels[value] }));

// What the composer does: the draft, the send and stop, and the next request's settings.
export interface ComposerHandlers extends RequestSettingsHandlers {
  onDraft(text: string): void;
  onSend(): void;
  onStop(): void;
}

export interface WorkspaceComposerProps {
  inputRef: RefObject<HTMLTextAreaElement | null>;
  // The draft's text lives in the box; this says whether it holds only blanks.
  blank: boolean;
  hasFolder: boolean;
  running: boolean;
  asking: boolean;
  settings: RequestSettings;
  handlers: ComposerHandlers;
}

export function WorkspaceComposer(props: WorkspaceComposerProps) {
  const { inputRef, running, settings, handlers } = props;
  const canSend = !props.blank && props.hasFolder && !props.asking;
  return (
    <div className="vb-code-composer">
      <textarea
        ref={inputRef}
        className="vb-code-composer-input"
        rows={1}
        aria-label="Tarefa para o Vebo Code"
        placeholder={props.hasFolder ? 'Descreve o que queres construir ou melhorar…' : 'Começa por escolher uma pasta…'}
        onChange={(event) => handlers.onDraft(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
          event.preventDefault();
          handlers.onSend();
        }}
      />
      <div className="vb-code-composer-row">
        <label
          className="vb-code-switch"
          title="Quando ativo, as edições de ficheiros são aceites automaticamente. Os comandos pedem sempre aprovação."
        >
          <input type="checkbox" role="switch" checked={settings.acceptEdits} onChange={(event) => handlers.onAcceptEdits(event.target.checked)} />
          <span>{settings.acceptEdits ? 'Aceitar edições' : 'Pedir aprovação'}</span>
        </label>
        <SelectMenu label="Agentes por pedido" value={settings.agents} options={agentOptions} onChange={handlers.onAgents} disabled={running} preferAbove />
        <SelectMenu label="Modelo" value={settings.brand} options={brandOptions} onChange={handlers.onBrand} preferAbove />
        <SelectMenu label="Nível de raciocínio" value={settings.effort} options={effortOptions} onChange={handlers.onEffort} preferAbove />
        {running ? (
          <button type="button" className="vb-code-send" aria-label="Parar tarefa" title="Parar tarefa" onClick={handlers.onStop}>
            <Square size={14} aria-hidden="true" />
          </button>
        ) : (
          <button type="button" className="vb-code-send" aria-label="Enviar tarefa" title="Enviar tarefa" disabled={!canSend} onClick={handlers.onSend}>
            <ArrowUp size={16} aria-hidden="true" />
          </button>
        )}
      </div>
      {running ? <p className="vb-code-muted">Modelo e raciocínio aplicam-se à próxima tarefa</p> : null}
    </div>
  );
}
