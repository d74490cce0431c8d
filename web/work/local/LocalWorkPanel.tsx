// The local VeboWork conversation: the task as the user wrote it, its steps, the waiting approval,
// the result and the form that starts the next task.
import { ArrowUp, Earth, Square, X } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { serverConfig } from '../../app/desktop/server-config';
import type { AppShell } from '../../app/frame/shell';
import { SelectMenu } from '../../app/ui/SelectMenu';
import { MarkdownView } from '../../render/MarkdownView';
import { ApprovalCard } from './ApprovalCard';
import type { LocalTaskStep, LocalWorkBrand, LocalWorkState } from './local-task-state';
import { useLocalWork } from './LocalWorkProvider';
import { safeResultLinks } from './safe-result-links';
import { taskAddresses } from './task-addresses';

const brandOptions: { value: LocalWorkBrand; label: string }[] = [
  { value: 'zelto', label: 'Vebo Zelto 2' },
  { value: 'ruvel', label: 'Vebo Ruvel 1' },
  { value: 'lirvo', label: 'Vebo Lirvo 1' },
];

// The service site's page on where the models come from.
const modelsSourceUrl = `${serverConfig.serverUrl}/modelos`;
export const noAddressText = 'Inclui o endereço https:// do site no pedido.';

function StepList({ steps }: { steps: LocalTaskStep[] }) {
  return (
    <details className="vb-work-steps">
      <summary>{`${steps.length} passos no browser`}</summary>
      <ol>
        {steps.map((step) => (
          <li key={step.id} data-status={step.status}>
            {step.label}
            {step.detail ? <small>{step.detail}</small> : null}
          </li>
        ))}
      </ol>
    </details>
  );
}

function Thread({ work }: { work: LocalWorkState }) {
  const busy = work.status === 'running' || work.status === 'stopping';
  return (
    <div className="vb-work-chat-thread" role="log">
      {work.goal !== '' && work.status !== 'idle' ? (
        <div className="vb-bubble-user">{work.goal}</div>
      ) : (
        <p className="vb-work-chat-empty">O que vamos fazer? Escreve a tarefa e o endereço do site.</p>
      )}
      {work.steps.length > 0 && <StepList steps={work.steps} />}
      <ApprovalCard inline />
      {work.result !== '' && (
        <div className="vb-work-result">
          <p className="vb-work-result-note">Conteúdo obtido das páginas pelo VeboWork. Confirma os links e os dados antes de os usar.</p>
          <MarkdownView text={safeResultLinks(work.result)} />
        </div>
      )}
      {work.error !== '' && (
        <p className="vb-work-chat-error" role="alert">
          {work.error}
        </p>
      )}
      {busy && (
        <p className="vb-work-chat-status" role="status">
          {work.approval ? 'À espera da tua aprovação.' : 'A trabalhar no browser…'}
        </p>
      )}
    </div>
  );
}

export interface LocalWorkPanelProps {
  shell: Pick<AppShell, 'onNavigate'>;
  embedded?: boolean;
  onClose?: () => void;
}

export function LocalWorkPanel({ shell, embedded = false, onClose }: LocalWorkPanelProps) {
  const work = useLocalWork();
  const [text, setText] = useState('');
  const [formError, setFormError] = useState('');
  if (!work) return null;
  const busy = work.status === 'running' || work.status === 'stopping';
  const brandLabel = brandOptions.find((option) => option.value === work.brand)?.label ?? '';

  const send = (event: FormEvent) => {
    event.preventDefault();
    if (busy || text.trim() === '') return;
    const [url, ...sites] = taskAddresses(text);
    if (url === undefined) return setFormError(noAddressText);
    setFormError('');
    setText('');
    work.start({ goal: text, url, sites: sites.join(' ') });
  };

  return (
    <section className="vb-work-chat" aria-label="Conversa VeboWork">
      <header className="vb-work-chat-header">
        <Earth aria-hidden="true" size={16} />
        <strong>VeboWork</strong>
        <span className="vb-work-chat-where">Neste computador</span>
        <button type="button" className="vb-work-chat-cloud" onClick={() => shell.onNavigate('/work')}>
          Cloud ↗
        </button>
        {embedded && (
          <button type="button" className="vb-work-chat-close" aria-label="Fechar VeboWork" onClick={onClose}>
            <X aria-hidden="true" size={16} />
          </button>
        )}
      </header>
      <Thread work={work} />
      <form className="vb-work-chat-form" onSubmit={send}>
        <textarea
          value={text}
          maxLength={4000}
          rows={2}
          placeholder="Tarefa e site https://…"
          aria-label="Mensagem para o VeboWork"
          disabled={busy}
          onChange={(event) => {
            setText(event.target.value);
            setFormError('');
          }}
        />
        <div className="vb-work-chat-controls">
          <SelectMenu label="Modelo" value={work.brand} options={brandOptions} onChange={work.setBrand} disabled={busy} preferAbove />
          {busy ? (
            <button type="button" className="vb-work-chat-send" aria-label="Parar tarefa" onClick={work.stop}>
              <Square aria-hidden="true" size={14} />
            </button>
          ) : (
            <button type="submit" className="vb-work-chat-send" aria-label="Enviar tarefa" disabled={text.trim() === ''}>
              <ArrowUp aria-hidden="true" size={16} />
            </button>
          )}
        </div>
        {formError !== '' && (
          <p className="vb-work-chat-error" role="alert">
            {formError}
          </p>
        )}
      </form>
      <footer className="vb-work-chat-footer">
        <small>
          {`Browser dedicado · as ações pedem aprovação. As páginas, incluindo sessões com login neste computador, são enviadas ao modelo ${brandLabel} e aos fornecedores que o servem · `}
          <a href={modelsSourceUrl} target="_blank" rel="noreferrer">
            origem dos modelos
          </a>
        </small>
      </footer>
    </section>
  );
}
