import { Check, Link, LoaderCircle, Plus, X } from 'lucide-react';
import { memo, useCallback, useMemo, useRef, useState } from 'react';
import { connectorCategories, connectorCategoryLabel, filterConnectors } from '../../account/settings-model';
import { ConnectorLogo } from './ConnectorLogo';
import { authLabels, isConnected, nothingFoundText, type CatalogueEntry, type ConnectorsPlatform } from './connector-records';
import type { ConnectorsState } from './use-connectors';
import { useDrawnCount } from './use-drawn-count';

export const pageSize = 60;

interface CatalogueCardProps {
  entry: CatalogueEntry;
  logoSrc: string;
  connected: boolean;
  connecting: boolean;
  onConnect(entry: CatalogueEntry): void;
}

// Drawn again only when its own entry changes: a thousand-entry catalogue re-renders nothing when
// one entry starts connecting or the dialog around it updates.
const CatalogueCard = memo(function CatalogueCard({ entry, logoSrc, connected, connecting, onConnect }: CatalogueCardProps) {
  const label = Object.hasOwn(authLabels, entry.autenticacao) ? authLabels[entry.autenticacao] : null;
  return (
    <li className="vb-lig-cartao">
      <div className="vb-lig-cartao-topo">
        <ConnectorLogo src={logoSrc} titulo={entry.titulo} />
        <div className="vb-lig-texto">
          <span className="vb-lig-nome">{entry.titulo}</span>
          <span className="vb-lig-sub">
            {entry.dominio}
            {label ? ` · ${label}` : null}
          </span>
        </div>
      </div>
      {entry.descricao ? <p className="vb-lig-descricao">{entry.descricao}</p> : null}
      <div className="vb-lig-cartao-fundo">
        <span className="vb-lig-categoria">{connectorCategoryLabel(entry.categoria)}</span>
        {connected ? (
          <span className="vb-lig-estado">
            <Check size={14} aria-hidden="true" /> Ligado
          </span>
        ) : (
          <button
            type="button"
            className="vb-lig-ligar"
            aria-label={`Ligar ${entry.titulo}`}
            disabled={connecting}
            onClick={() => onConnect(entry)}
          >
            {connecting ? <LoaderCircle size={14} className="vb-spin" aria-hidden="true" /> : <Plus size={14} aria-hidden="true" />}
            Ligar
          </button>
        )}
      </div>
    </li>
  );
});

// The catalogue: search, category chips, the featured grid and the paged grid of the rest.
export function ExploreServices({
  state,
  urlDe,
  onCustom,
}: {
  state: ConnectorsState;
  urlDe: ConnectorsPlatform['urlDe'];
  onCustom(): void;
}) {
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState<string | null>(null);
  const [shown, setShown] = useState(pageSize);
  const all = state.catalogue ?? [];
  const bySearch = useMemo(() => filterConnectors(all, { texto: search }), [all, search]);
  const counts = useMemo(() => {
    const byCategory = new Map<string, number>();
    for (const entry of bySearch) byCategory.set(entry.categoria, (byCategory.get(entry.categoria) ?? 0) + 1);
    return byCategory;
  }, [bySearch]);
  const passing = useMemo(
    () => (category ? bySearch.filter((entry) => entry.categoria === category) : bySearch),
    [bySearch, category],
  );
  const browsing = search === '' && category === null;
  const featured = useMemo(() => (browsing ? all.filter((entry) => entry.curado) : []), [all, browsing]);
  const rest = useMemo(() => (browsing ? all.filter((entry) => !entry.curado) : passing), [all, browsing, passing]);
  const paged = useMemo(() => rest.slice(0, shown), [rest, shown]);
  const drawn = useDrawnCount(featured.length + paged.length, rest);
  const servers = state.servers ?? [];
  const latestConnect = useRef(state.connect);
  latestConnect.current = state.connect;
  const onConnect = useCallback((entry: CatalogueEntry) => void latestConnect.current(entry), []);
  const changeSearch = (text: string) => {
    setSearch(text);
    setShown(pageSize);
  };
  const choose = (id: string | null) => {
    setCategory(id);
    setShown(pageSize);
  };
  const grid = (entries: CatalogueEntry[]) => (
    <ul className="vb-lig-grelha">
      {entries.map((entry) => (
        <CatalogueCard
          key={entry.id}
          entry={entry}
          logoSrc={urlDe(entry.logo)}
          connected={isConnected(entry, servers)}
          connecting={state.connecting.has(entry.id)}
          onConnect={onConnect}
        />
      ))}
    </ul>
  );

  return (
    <section className="vb-lig-explorar" aria-labelledby="vb-lig-explorar">
      <h3 id="vb-lig-explorar" className="vb-lig-titulo">
        Explorar serviços <span className="vb-lig-conta">{all.length}</span>
      </h3>
      <div className="vb-lig-pesquisa">
        <input
          type="search"
          placeholder={`Procurar entre ${all.length} serviços…`}
          aria-label="Procurar serviços"
          value={search}
          onChange={(event) => changeSearch(event.target.value)}
        />
        {search !== '' ? (
          <button type="button" className="vb-lig-icone" aria-label="Limpar" onClick={() => changeSearch('')}>
            <X size={14} aria-hidden="true" />
          </button>
        ) : null}
      </div>
      <div className="vb-lig-chips" role="group" aria-label="Filtrar por categoria">
        <button type="button" className="vb-lig-chip" aria-pressed={category === null} onClick={() => choose(null)}>
          Todos {bySearch.length}
        </button>
        {connectorCategories.map(({ id, rotulo }) => {
          const count = counts.get(id) ?? 0;
          if (count === 0) return null;
          return (
            <button
              key={id}
              type="button"
              className="vb-lig-chip"
              aria-pressed={category === id}
              onClick={() => choose(category === id ? null : id)}
            >
              {rotulo} {count}
            </button>
          );
        })}
      </div>
      {featured.length > 0 ? (
        <>
          <h4 className="vb-lig-subtitulo">Destaques</h4>
          {grid(featured.slice(0, drawn))}
          <h4 className="vb-lig-subtitulo">Todos os serviços</h4>
        </>
      ) : null}
      {grid(paged.slice(0, Math.max(0, drawn - featured.length)))}
      {rest.length > shown ? (
        <button type="button" className="vb-lig-mais" onClick={() => setShown((n) => n + pageSize)}>
          Mostrar mais ({rest.length - shown})
        </button>
      ) : null}
      {passing.length === 0 ? (
        <div className="vb-lig-vazio">
          <p>{nothingFoundText(search, category ? connectorCategoryLabel(category) : null)}</p>
          <button type="button" className="vb-lig-botao" onClick={onCustom}>
            <Link size={14} aria-hidden="true" /> Ligar por endereço
          </button>
        </div>
      ) : null}
      <button type="button" className="vb-lig-personalizado" onClick={onCustom}>
        <Plus size={18} aria-hidden="true" />
        <span>
          <strong>Outro serviço</strong>
          <small>Liga um servidor MCP pelo endereço.</small>
        </span>
      </button>
    </section>
  );
}
