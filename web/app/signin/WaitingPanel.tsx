import { ArrowUpRight, ChevronDown } from 'lucide-react';
import { SignInAddress } from './SignInAddress';
import type { Authorization } from './use-authorization';

// While the browser has the sign-in: the status, open it again, cancel, or paste the link that
// the browser could not hand back. When the system could not open the browser, the start page's
// address shows with the paste field, so any browser can do the sign-in.
export function WaitingPanel({ auth }: { auth: Authorization }) {
  const { exchanging, starting, pasted, setPasted, handleCallbackLink, unopenedUrl } = auth;
  return (
    <div className="vb-login-metodos">
      <p className="vb-login-status" role="status">
        {exchanging ? 'A confirmar a tua conta…' : 'À espera da autorização…'}
      </p>
      <button type="button" className="vb-login-primario" disabled={exchanging || starting} onClick={auth.reopen}>
        Abrir novamente
        <ArrowUpRight size={18} aria-hidden="true" />
      </button>
      <button type="button" className="vb-login-texto" onClick={auth.cancel}>
        Cancelar e escolher outro método
      </button>
      {unopenedUrl ? <SignInAddress url={unopenedUrl} /> : null}
      <details className="vb-login-manual" open={unopenedUrl !== null || undefined}>
        <summary>
          A app não abriu?
          <ChevronDown size={16} aria-hidden="true" />
        </summary>
        <div className="vb-login-campo">
          <label htmlFor="desktop-auth-code">Ligação copiada no browser</label>
          <input
            id="desktop-auth-code"
            type="password"
            placeholder="Cola a ligação de autorização"
            spellCheck={false}
            autoComplete="off"
            value={pasted}
            onChange={(event) => setPasted(event.target.value)}
            onKeyDown={(event) => {
              if (event.key !== 'Enter') return;
              event.preventDefault();
              void handleCallbackLink(pasted);
            }}
          />
          <button
            type="button"
            className="vb-login-primario"
            disabled={exchanging || pasted.trim() === ''}
            onClick={() => void handleCallbackLink(pasted)}
          >
            Concluir entrada
          </button>
        </div>
      </details>
    </div>
  );
}
