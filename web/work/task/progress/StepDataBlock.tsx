// The structured result of a tool step: a command with its output, search results, a page, library
// hits or the files it made.
import { Terminal } from 'lucide-react';
import type { ReactNode } from 'react';
import { formatFileSize } from '../../../app/ui/media-types';
import { SiteIcon } from './SiteIcon';
import { commandLabel, commandPreview, commandState, failedCommand, listedFiles, searchResults, secondsText } from './step-data';
import { hostOf, isWebAddress, shortUrl } from './urls';

const linkRel = 'noopener noreferrer nofollow';
const textOf = (value: unknown) => (typeof value === 'string' ? value : '');

// A link only for a web address; any other address shows as plain text.
function WebLink({ url, title, children }: { url: string; title: string; children: ReactNode }) {
  if (!isWebAddress(url)) return <span title={title}>{children}</span>;
  return (
    <a href={url} target="_blank" rel={linkRel} title={title}>
      {children}
    </a>
  );
}

// A site's icon, a link to the address titled `label`, and a note beside it.
function SiteLink({ url, label, title, note }: { url: string; label: string; title: string; note: string }) {
  return (
    <>
      <SiteIcon url={url} />
      <WebLink url={url} title={title}>
        {label}
      </WebLink>
      <span className="vb-passo-host">{note}</span>
    </>
  );
}

function CommandBlock({ dados }: { dados: Record<string, unknown> }) {
  const command = textOf(dados.comando);
  const state = commandState(dados);
  const output = textOf(dados.saida);
  return (
    <details className="vb-passo-comando" data-erro={failedCommand(dados) || undefined}>
      <summary>
        <Terminal size={14} aria-hidden />
        <code className="vb-passo-comando-linha">{commandLabel(command, dados.linguagem)}</code>
        {state && <span className="vb-passo-comando-estado">{state}</span>}
        {typeof dados.duracaoMs === 'number' && <span className="vb-passo-comando-tempo">{secondsText(dados.duracaoMs)}</span>}
      </summary>
      <pre aria-label="Comando e saída">{`${commandPreview(command)}\n\n${output || '(sem saída)'}`}</pre>
      {dados.truncado === true && <p className="vb-passo-nota">Saída cortada: mostra o início e o fim.</p>}
    </details>
  );
}

export function StepDataBlock({ dados, onAbrirFicheiro }: { dados: Record<string, unknown>; onAbrirFicheiro?(id: string): void }) {
  switch (dados.tipo) {
    case 'comando':
      return <CommandBlock dados={dados} />;
    case 'pesquisa': {
      const results = searchResults(dados).slice(0, 5);
      if (results.length === 0) return null;
      return (
        <ul className="vb-passo-resultados" aria-label={`Resultados de «${textOf(dados.consulta)}»`}>
          {results.map((result, index) => {
            const url = textOf(result.url);
            const host = hostOf(url);
            const label = textOf(result.titulo) || host;
            return (
              <li key={index}>
                <SiteLink url={url} label={label} title={label} note={host} />
              </li>
            );
          })}
        </ul>
      );
    }
    case 'pagina': {
      const url = textOf(dados.url);
      const short = shortUrl(url, 30);
      return (
        <p className="vb-passo-pagina">
          <SiteLink url={url} label={textOf(dados.titulo) || short} title={textOf(dados.titulo) || url} note={short} />
        </p>
      );
    }
    case 'biblioteca': {
      const hits = searchResults(dados).slice(0, 5);
      if (hits.length === 0) return null;
      return (
        <ul className="vb-passo-resultados">
          {hits.map((hit, index) => (
            <li key={index}>{`${textOf(hit.titulo)}${hit.pagina !== undefined && hit.pagina !== null ? `, p. ${String(hit.pagina)}` : ''}`}</li>
          ))}
        </ul>
      );
    }
    case 'ficheiros': {
      const files = listedFiles(dados);
      if (files.length === 0) return null;
      return (
        <ul className="vb-passo-ficheiros">
          {files.map((file, index) => {
            const id = textOf(file.id);
            const name = textOf(file.nome) || 'Ficheiro';
            return (
              <li key={id || index}>
                {onAbrirFicheiro && id ? (
                  <button type="button" onClick={() => onAbrirFicheiro(id)}>
                    {name}
                  </button>
                ) : (
                  <span>{name}</span>
                )}
                {typeof file.tamanho === 'number' && <span className="vb-passo-host">{formatFileSize(file.tamanho)}</span>}
              </li>
            );
          })}
        </ul>
      );
    }
    default:
      return null;
  }
}
