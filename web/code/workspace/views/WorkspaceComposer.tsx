import { ArrowUp, Square } from 'lucide-react';
import { useLayoutEffect, type RefObject } from 'react';
import { SelectMenu } from '../../../app/ui/SelectMenu';
import type { CodeBrand, CodeEffort } from '../../preferences';
import { brandLabels, effortLabels } from '../labels';
import type { AgentsPerRequest } from '../use-task-runner';

const agentOptions: { value: AgentsPerRequest; label: string }[] = [
  { value: '0', label: 'Sem subagentes' },
  { value: '1', label: '1 agente de cada vez' },
  { value: '2', label: 'Até 2 em paralelo' },
  { value: '4', label: 'Até 4 em paralelo' },
];
const brandOptions = (Object.keys(brandLabels) as CodeBrand[]).map((value) => ({ value, label: brandLabels[value] }));
const effortOptions = (Object.keys(effortLabels) as CodeEffort[]).map((value) => ({ value, label: effortLabels[value] }));

export interface WorkspaceComposerProps {
  inputRef: RefObject<HTMLTextAreaElement | null>;
  draft: string;
  hasFolder: boolean;
  running: boolean;
  asking: boolean;
  acceptEdits: boolean;
  agents: AgentsPerRequest;
  brand: CodeBrand;
  effort: CodeEffort;
  onDraft(text: string): void;
  onSend(): void;
  onStop(): void;
  onAcceptEdits(on: boolean): void;
  onAgents(value: AgentsPerRequest): void;
  onBrand(value: CodeBrand): void;
  onEffort(value: CodeEffort): void;
}

export function WorkspaceComposer(props: WorkspaceComposerProps) {
  const { inputRef, draft, running } = props;
  useLayoutEffect(() => {
    const input = inputRef.current;
    if (!input) return;
    input.style.height = 'auto';
    // An empty composer is its one row: measuring it would lay the whole page out before its
    // first paint.
    if (draft !== '') input.style.height = `${Math.min(200, input.scrollHeight)}px`;
  }, [draft, inputRef]);
  const canSend = draft.trim() !== '' && props.hasFolder && !props.asking;
  return (
    <div className="vb-code-composer">
      <textarea
        ref={inputRef}
        className="vb-code-composer-input"
        rows={1}
        aria-label="Tarefa para o Vebo Code"
        placeholder={props.hasFolder ? 'Descreve o que queres construir ou melhorar…' : 'Começa por escolher uma pasta…'}
        value={draft}
        onChange={(event) => props.onDraft(event.target.value)}
        onKeyDown={(event) => {
          if (event.key !== 'Enter' || event.shiftKey || event.nativeEvent.isComposing) return;
          event.preventDefault();
          props.onSend();
        }}
      />
      <div className="vb-code-composer-row">
        <label
          className="vb-code-switch"
          title="Quando ativo, as edições de ficheiros são aceites automaticamente. Os comandos pedem sempre aprovação."
        >
          <input type="checkbox" role="switch" checked={props.acceptEdits} onChange={(event) => props.onAcceptEdits(event.target.checked)} />
          <span>{props.acceptEdits ? 'Aceitar edições' : 'Pedir aprovação'}</span>
        </label>
        <SelectMenu label="Agentes por pedido" value={props.agents} options={agentOptions} onChange={props.onAgents} disabled={running} preferAbove />
        <SelectMenu label="Modelo" value={props.brand} options={brandOptions} onChange={props.onBrand} preferAbove />
        <SelectMenu label="Nível de raciocínio" value={props.effort} options={effortOptions} onChange={props.onEffort} preferAbove />
        {running ? (
          <button type="button" className="vb-code-send" aria-label="Parar tarefa" title="Parar tarefa" onClick={props.onStop}>
            <Square size={14} aria-hidden="true" />
          </button>
        ) : (
          <button type="button" className="vb-code-send" aria-label="Enviar tarefa" title="Enviar tarefa" disabled={!canSend} onClick={props.onSend}>
            <ArrowUp size={16} aria-hidden="true" />
          </button>
        )}
      </div>
      {running ? <p className="vb-code-muted">Modelo e raciocínio aplicam-se à próxima tarefa</p> : null}
    </div>
  );
}
