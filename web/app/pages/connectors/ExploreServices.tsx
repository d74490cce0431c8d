import { Check, Link, LoaderCircle, Plus, X } from 'lucide-react';
import { useState } from 'react';
import { connectorCategories, connectorCategoryLabel, filterConnectors } from '../../account/settings-model';
import { ConnectorLogo } from './ConnectorLogo';
import { authLabels, isConnected, nothingFoundText, type CatalogueEntry, type ConnectorsPlatform } from './connector-records';
import type { ConnectorsState } from './use-connectors';

export const pageSize = 60;

function CatalogueCard({
  entry,
  state,
  urlDe,
}: {
  entry: CatalogueEntry;
  state: ConnectorsState;
  urlDe: ConnectorsPlatform['urlDe'];
}) {
  const label = Object.hasOwn(authLabels, entry.autenticacao) ? authLabels[entry.autenticacao] : null;
  const connecting = state.connecting.has(entry.id);
  return (
    <li className="vb-lig-cartao">
      <div className="vb-lig-cartao-topo">
        <ConnectorLogo src={urlDe(entry.logo)} titulo={entry.titulo} />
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
        {isConnected(entry, state.servers ?? []) ? (
          <span className="vb-lig-estado">
            <Check size={14} aria-hidden="true" /> Ligado
          </span>
        ) : (
          <button
            type="button"
            className="vb-lig-ligar"
            aria-label={`Ligar ${entry.titulo}`}
            disabled={connecting}
            onClick={() => void state.connect(entry)}
          >
            {connecting ? <LoaderCircle size={14} className="vb-spin" aria-hidden="true" /> : <Plus size={14} aria-hidden="true" />}
            Ligar
          </button>
        )}
      </div>
    </li>
  );
}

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
  const bySearch = filterConnectors(all, { texto: search });
  const passing = category ? bySearch.filter((entry) => entry.categoria === category) : bySearch;
  const browsing = search === '' && category === null;
  const featured = browsing ? all.filter((entry) => entry.curado) : [];
  const rest = browsing ? all.filter((entry) => !entry.curado) : passing;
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
        <CatalogueCard key={entry.id} entry={entry} state={state} urlDe={urlDe} />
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
          const count = bySearch.filter((entry) => entry.categoria === id).length;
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
          {grid(featured)}
          <h4 className="vb-lig-subtitulo">Todos os serviços</h4>
        </>
      ) : null}
      {grid(rest.slice(0, shown))}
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
