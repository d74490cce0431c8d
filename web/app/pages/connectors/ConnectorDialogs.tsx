import { LoaderCircle } from 'lucide-react';
import { useState } from 'react';
import { ConnectorLogo } from './ConnectorLogo';
import { ConnectorModal } from './ConnectorModal';
import type { CatalogueEntry } from './connector-records';
import { serverNameOf } from './connector-records';

export interface KeyRequest {
  entry: CatalogueEntry;
  header: string;
  hint: string | null;
}

// "Cancelar" and the submitting "Ligar", with its spinner while busy.
function DialogActions({ onCancel, disabled, busy }: { onCancel(): void; disabled: boolean; busy: boolean }) {
  return (
    <div className="vb-lig-acoes">
      <button type="button" className="vb-lig-botao" onClick={onCancel}>
        Cancelar
      </button>
      <button type="submit" className="vb-lig-ligar" disabled={disabled}>
        {busy ? <LoaderCircle size={14} className="vb-spin" aria-hidden="true" /> : null}
        Ligar
      </button>
    </div>
  );
}

export function ApiKeyDialog({
  request,
  logoSrc,
  connecting,
  onConnect,
  onClose,
}: {
  request: KeyRequest;
  logoSrc: string;
  connecting: boolean;
  onConnect(key: string): void;
  onClose(): void;
}) {
  const [key, setKey] = useState('');
  const { entry } = request;
  return (
    <ConnectorModal
      titulo={
        <span className="vb-lig-modal-titulo">
          <ConnectorLogo src={logoSrc} titulo={entry.titulo} tamanho={28} />
          Ligar {entry.titulo}
        </span>
      }
      onFechar={onClose}
    >
      <form
        className="vb-lig-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (key.trim() !== '' && !connecting) onConnect(key.trim());
        }}
      >
        <p>Este serviço pede uma chave de API da tua conta {entry.dominio}. Fica cifrada e só é usada para falar com ele.</p>
        {request.hint ? <p className="vb-lig-dica">{request.hint}</p> : null}
        <label className="vb-lig-campo">
          <span>Chave ({request.header})</span>
          <input
            type="password"
            autoFocus
            autoComplete="off"
            placeholder="Cola aqui a chave"
            value={key}
            onChange={(event) => setKey(event.target.value)}
          />
        </label>
        <DialogActions onCancel={onClose} disabled={key.trim() === '' || connecting} busy={connecting} />
      </form>
    </ConnectorModal>
  );
}

export function CustomServerDialog({
  onSubmit,
  onConnected,
  onClose,
}: {
  // Resolves with an error line to show, null once connected, undefined to leave things as they are.
  onSubmit(fields: { name: string; url: string; key: string }): Promise<string | null | undefined>;
  onConnected(): void;
  onClose(): void;
}) {
  const [name, setName] = useState('');
  const [url, setUrl] = useState('');
  const [key, setKey] = useState('');
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<string | null>(null);
  return (
    <ConnectorModal titulo="Ligar outro serviço" onFechar={onClose}>
      <form
        className="vb-lig-form"
        onSubmit={(event) => {
          event.preventDefault();
          if (sending || name === '' || url === '') return;
          setSending(true);
          setError(null);
          void onSubmit({ name: name.trim(), url: url.trim(), key: key.trim() }).then((line) => {
            setSending(false);
            if (line === null) onConnected();
            else if (line !== undefined) setError(line);
          });
        }}
      >
        <p>Um servidor MCP fora do catálogo, pelo endereço (https). As ferramentas dele pedem sempre a tua aprovação no VeboWork.</p>
        <label className="vb-lig-campo">
          <span>Nome</span>
          <input
            required
            maxLength={40}
            placeholder="o-meu-servidor"
            value={name}
            onChange={(event) => setName(serverNameOf(event.target.value))}
          />
        </label>
        <label className="vb-lig-campo">
          <span>Endereço</span>
          <input
            required
            type="url"
            placeholder="https://mcp.exemplo.pt/mcp"
            value={url}
            onChange={(event) => setUrl(event.target.value)}
          />
        </label>
        <label className="vb-lig-campo">
          <span>Chave (opcional)</span>
          <input
            type="password"
            autoComplete="off"
            placeholder="Enviada como Authorization: Bearer …"
            value={key}
            onChange={(event) => setKey(event.target.value)}
          />
        </label>
        {error ? (
          <p className="vb-lig-erro" role="alert">
            {error}
          </p>
        ) : null}
        <DialogActions onCancel={onClose} disabled={sending || name === '' || url === ''} busy={sending} />
      </form>
    </ConnectorModal>
  );
}
