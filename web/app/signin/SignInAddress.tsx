import { Check, Copy } from 'lucide-react';
import { useCopyFeedback } from '../ui/copy-feedback';

// The start page that the system browser did not open, to copy into any browser by hand.
export function SignInAddress({ url }: { url: string }) {
  const [copied, copy] = useCopyFeedback();
  return (
    <div className="vb-login-campo vb-login-address">
      <label htmlFor="desktop-auth-address">Abre este endereço num browser e cola abaixo a ligação que ele te devolver</label>
      <div className="vb-login-address-row">
        <input id="desktop-auth-address" type="text" readOnly value={url} spellCheck={false} onFocus={(event) => event.currentTarget.select()} />
        <button type="button" className="vb-login-copy" onClick={() => copy(url)}>
          {copied ? <Check size={15} aria-hidden="true" /> : <Copy size={15} aria-hidden="true" />}
          {copied ? 'Copiado' : 'Copiar'}
        </button>
      </div>
    </div>
  );
}
