// The popover that creates, copies and revokes a conversation's public read-only link. A link
// that could not be read is never shown as absent: one may still be live.
import { Check, Copy, Link, Link2Off, LoaderCircle, RefreshCw } from 'lucide-react';
import { useCallback, useEffect, useState } from 'react';
import { usePlatform, useTransport } from '../../app/providers';
import { toast, withRollback } from '../../app/ui/toast';

const copiedMs = 1500;

type LinkState = { kind: 'unknown' } | { kind: 'known'; url: string | null };

export function ShareDialog({ conversationId }: { conversationId: string }) {
  const transport = useTransport();
  const platform = usePlatform();
  const [busy, setBusy] = useState(true);
  const [link, setLink] = useState<LinkState>({ kind: 'unknown' });
  const [copied, setCopied] = useState(false);

  const read = useCallback(async () => {
    setBusy(true);
    try {
      const share = await transport.conversations.getShare(conversationId);
      setLink({ kind: 'known', url: share?.url ? share.url : null });
    } catch {
      setLink({ kind: 'unknown' });
    }
    setBusy(false);
  }, [transport, conversationId]);

  useEffect(() => {
    void read();
  }, [read]);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => setCopied(false), copiedMs);
    return () => clearTimeout(timer);
  }, [copied]);

  const create = async () => {
    setBusy(true);
    try {
      const share = await transport.conversations.createShare(conversationId);
      setLink({ kind: 'known', url: share.url || null });
    } catch (error) {
      toast.error('Não foi possível criar o link de partilha.');
      console.error('[share] createShare falhou:', error);
    }
    setBusy(false);
  };

  const copy = (url: string) => {
    platform.copyText(url).then(
      () => setCopied(true),
      () => {},
    );
  };

  const revoke = (url: string) => {
    setLink({ kind: 'known', url: null });
    void withRollback(
      () => setLink({ kind: 'known', url }),
      () => transport.conversations.revokeShare(conversationId),
      'O link NÃO foi desativado — a conversa continua acessível. Tenta de novo.',
    );
  };

  let body;
  if (busy) {
    body = (
      <p className="vb-share-estado">
        <LoaderCircle size={14} className="vb-spin" aria-hidden />
        Um momento…
      </p>
    );
  } else if (link.kind === 'unknown') {
    body = (
      <>
        <p className="vb-share-texto" role="alert">
          Não foi possível saber se esta conversa tem um link público.
        </p>
        <button type="button" className="vb-share-btn" onClick={() => void read()}>
          <RefreshCw size={14} aria-hidden />
          Tentar de novo
        </button>
      </>
    );
  } else if (link.url) {
    const { url } = link;
    body = (
      <>
        <p className="vb-share-texto">Quem tiver o link pode ler esta conversa (sem editar).</p>
        <div className="vb-share-link">{url}</div>
        <div className="vb-share-acoes">
          <button type="button" className="vb-share-btn" onClick={() => copy(url)}>
            {copied ? <Check size={14} aria-hidden /> : <Copy size={14} aria-hidden />}
            {copied ? 'Copiado!' : 'Copiar link'}
          </button>
          <button type="button" className="vb-share-btn vb-share-revogar" onClick={() => revoke(url)}>
            <Link2Off size={14} aria-hidden />
            Revogar
          </button>
        </div>
      </>
    );
  } else {
    body = (
      <>
        <p className="vb-share-texto">Cria um link público, só de leitura, desta conversa.</p>
        <button type="button" className="vb-share-btn" onClick={() => void create()}>
          <Link size={14} aria-hidden />
          Criar link
        </button>
      </>
    );
  }

  return (
    <div className="vb-share-pop" role="dialog" aria-label="Partilhar conversa">
      <h3 className="vb-share-titulo">Partilhar conversa</h3>
      {body}
    </div>
  );
}
