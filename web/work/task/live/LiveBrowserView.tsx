// The task's cloud browser, live: its frames as they come, who controls it, and while the user
// does, their mouse, touch and keys sent back; the site and session questions it raises.
import { useEffect, useMemo, useRef } from 'react';
import type { WorkLiveGroup } from '../../client/work-group';
import { useControlTime } from './control-time';
import { LiveInputSender } from './input-sender';
import { KeepSessionOffer } from './KeepSessionOffer';
import { connectionLabels, hostOf, userControls, type LiveBrowserState } from './live-records';
import { LiveScreen } from './LiveScreen';
import { SiteAuthorisation } from './SiteAuthorisation';
import { TypingForm } from './TypingForm';
import { useLiveBrowser } from './use-live-browser';

export interface LiveBrowserViewProps {
  taskId: string;
  api: WorkLiveGroup;
  onStop?: () => void;
  onStateChange?: (state: LiveBrowserState | null) => void;
  // A base64 JPEG shown until the first frame.
  fallbackImage?: string | null;
  active?: boolean;
}

export function LiveBrowserView({ taskId, api, onStop, onStateChange, fallbackImage, active = true }: LiveBrowserViewProps) {
  const browser = useLiveBrowser(taskId, api, active, onStateChange);
  const { connection, live, frame, busy, command } = browser;
  const controlling = userControls(live);
  const ended = connection === 'terminado';
  const handBack = useRef<HTMLButtonElement>(null);
  const timeLeft = useControlTime(live?.ate, controlling);

  const setError = browser.setError;
  const sender = useMemo(
    () => new LiveInputSender((eventos) => api.command(taskId, { tipo: 'entrada', eventos }), setError),
    [api, taskId, setError],
  );
  useEffect(() => () => sender.dispose(), [sender]);

  const shown = !!live && !ended;
  const badge = shown ? (controlling ? `Estás a controlar${timeLeft ? ` · ${timeLeft}` : ''}` : 'O agente está a controlar') : null;
  const pending = controlling ? live?.sitePendente : null;
  const offered = !controlling ? (live?.sessaoOferecida ?? []) : [];
  const asked = !controlling && live?.pedido ? live.pedido : null;

  const keepSession = async (origin: string, keep: boolean) => {
    if ((await command({ tipo: 'guardar-sessao', origem: origin, guardar: keep })) && keep) browser.setNotice(`Sessão de ${hostOf(origin)} guardada.`);
  };

  return (
    <section className="vb-live" aria-label="Browser da tarefa, ao vivo" data-controlo={controlling || undefined}>
      <div className="vb-live-bar">
        <span className="vb-live-dot" data-estado={connection} aria-hidden />
        <span role="status" aria-live="polite">
          {connectionLabels[connection]}
          {shown && ` · ${controlling ? 'Estás a controlar' : 'O agente está a controlar'}`}
        </span>
        {connection === 'ligado' && <span className="vb-live-fps" aria-label={`${browser.fps} imagens por segundo`}>{`${browser.fps} fps`}</span>}
      </div>
      {asked && (
        <p className="vb-live-pedido" role="alert">
          O agente pede-te que assumas o controlo: <strong>{asked.motivo ?? ''}</strong>
        </p>
      )}
      <LiveScreen
        frame={frame}
        fallbackImage={fallbackImage}
        ended={ended}
        controlling={controlling}
        badge={badge}
        onInput={(event) => sender.add(event)}
        releaseTarget={handBack}
      />
      {pending && <SiteAuthorisation origin={pending.origem} busy={busy} onAnswer={(accept) => void command({ tipo: 'autorizar-site', origem: pending.origem, aceitar: accept })} />}
      {controlling && <TypingForm onInput={(event) => sender.add(event)} />}
      {offered.map((origin) => (
        <KeepSessionOffer key={origin} origin={origin} busy={busy} onAnswer={(keep) => void keepSession(origin, keep)} />
      ))}
      {!ended && (
        <div className="vb-live-actions">
          {controlling ? (
            <button ref={handBack} type="button" className="is-primary" disabled={busy} onClick={() => void command({ tipo: 'devolver' })}>
              Devolver ao agente
            </button>
          ) : (
            <button
              type="button"
              className={asked ? 'is-primary' : undefined}
              disabled={busy || !live || connection !== 'ligado'}
              onClick={() => void command({ tipo: 'assumir' })}
            >
              Assumir o controlo
            </button>
          )}
          {onStop && (
            <button type="button" aria-label="Parar tarefa" onClick={onStop}>
              Parar
            </button>
          )}
        </div>
      )}
      {controlling && (
        <p className="vb-live-hint">Clica no ecrã e escreve com o teclado (Shift+Esc larga o teclado). O agente está em pausa e não vê o que escreves.</p>
      )}
      {browser.notice && (
        <p className="vb-live-notice" role="status">
          {browser.notice}
        </p>
      )}
      {browser.error && (
        <p className="vb-live-error" role="alert">
          {browser.error}
        </p>
      )}
    </section>
  );
}
