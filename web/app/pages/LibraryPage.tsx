// The account's documents: searched by title or file name, opened at their conversation, and
// deleted after a second press.
import { FileText, Search } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { AnswerTooLarge, answerBound, readJsonWithin } from '../answer-bounds';
import { bearerRequest } from '../bearer-request';
import { PageFrame } from '../frame/PageFrame';
import type { AppShell } from '../frame/shell';
import { ShowMore } from '../ui/ShowMore';
import { useShownCount } from '../ui/use-shown-count';
import { matchesSearch, metaLine, statusLabel, type LibraryDocument } from './library';

export interface LibraryPageProps {
  serverUrl: string;
  token: string;
  onUnauthorized(): void;
  onOpenConversation(id: string): void;
  shell: AppShell;
}

export const disarmAfterMs = 3000;
// Documents drawn at first, and added by each "Mostrar mais".
export const rowsPerDraw = 100;

export function LibraryPage({ serverUrl, token, onUnauthorized, onOpenConversation, shell }: LibraryPageProps) {
  const [search, setSearch] = useState('');
  const [documents, setDocuments] = useState<LibraryDocument[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [armed, setArmed] = useState<string | null>(null);
  const disarmTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  const credential = { token, onUnauthorized };

  useEffect(() => {
    let live = true;
    const read = async () => {
      try {
        const response = await bearerRequest(`${serverUrl}/api/documents`, { token, onUnauthorized });
        if (response.status === 401) return;
        if (!response.ok) throw new Error();
        const { documents: list } = (await readJsonWithin(response, { maxBytes: answerBound('/api/documents') })) as { documents: LibraryDocument[] };
        if (live) setDocuments(list);
      } catch (failure) {
        if (live) setError(failure instanceof AnswerTooLarge ? failure.message : 'Não foi possível carregar a biblioteca.');
      }
    };
    void read();
    return () => {
      live = false;
    };
  }, [serverUrl, token, onUnauthorized]);

  useEffect(() => () => clearTimeout(disarmTimer.current), []);

  const arm = (id: string) => {
    clearTimeout(disarmTimer.current);
    setArmed(id);
    disarmTimer.current = setTimeout(() => setArmed(null), disarmAfterMs);
  };

  const remove = async (id: string) => {
    clearTimeout(disarmTimer.current);
    setArmed(null);
    try {
      const response = await bearerRequest(`${serverUrl}/api/documents`, credential, {
        method: 'DELETE',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ id }),
      });
      if (response.status === 401) return;
      if (!response.ok) throw new Error();
      setDocuments((list) => list?.filter((d) => d.id !== id) ?? null);
    } catch {
      setError('Não foi possível apagar o documento. Tenta novamente.');
    }
  };

  const passing = documents?.filter((d) => matchesSearch(d, search)) ?? [];
  const shownRows = useShownCount(rowsPerDraw);

  return (
    <PageFrame shell={shell} title="Biblioteca" subtitle="Os teus ficheiros, prontos a consultar nas conversas.">
      <div className="vb-lib-toolbar">
        <label className="vb-lib-search">
          <Search size={16} aria-hidden="true" />
          <input
            type="search"
            aria-label="Pesquisar documentos"
            placeholder="Pesquisar documentos…"
            value={search}
            onChange={(event) => setSearch(event.target.value)}
          />
        </label>
        <span className="vb-lib-count">{documents ? `${passing.length} documentos` : 'A carregar…'}</span>
      </div>
      {documents && documents.length > 0 && passing.length === 0 ? (
        <p className="vb-settings-muted" role="status">
          Nenhum documento corresponde à pesquisa.
        </p>
      ) : null}
      {error ? <p className="vb-settings-pw-err">{error}</p> : null}
      {!documents && !error ? <p className="vb-settings-muted">A carregar…</p> : null}
      {documents && documents.length === 0 ? (
        <p className="vb-settings-muted">Ainda não há documentos. Anexa um ficheiro numa conversa para começar.</p>
      ) : null}
      {passing.length > 0 ? (
        <ul className="vb-lib-list">
          {passing.slice(0, shownRows.count).map((document) => (
            <li key={document.id} className="vb-lib-item">
              <FileText size={22} className="vb-lib-file-icon" aria-hidden="true" />
              <div className="vb-lib-info">
                <span className="vb-lib-title">{document.title}</span>
                <span className="vb-lib-meta">{metaLine(document)}</span>
              </div>
              <span className={document.status === 'failed' ? 'vb-lib-badge-fail' : 'vb-lib-badge'}>{statusLabel(document.status)}</span>
              {document.conversationId ? (
                <button type="button" className="vb-settings-link" onClick={() => onOpenConversation(document.conversationId!)}>
                  abrir conversa
                </button>
              ) : null}
              <button
                type="button"
                className={armed === document.id ? 'vb-lib-del-armed' : 'vb-lib-del'}
                onClick={() => (armed === document.id ? void remove(document.id) : arm(document.id))}
              >
                {armed === document.id ? 'Apagar mesmo?' : 'Apagar'}
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      <ShowMore hidden={passing.length - shownRows.count} onMore={shownRows.more} />
    </PageFrame>
  );
}
