// The task's steps as an ordered list (the latest ones, earlier ones on request), followed by what the agent is doing now (with the last lines
// of a running command's output) and a note.
import { LoaderCircle } from 'lucide-react';
import type { ReactNode } from 'react';
import { ShowMore } from '../../../app/ui/ShowMore';
import { useShownCount } from '../../../app/ui/use-shown-count';
import { StepLine } from './StepLine';
import type { FeedLine } from './step-line';

const liveLines = 14;
// Steps drawn at first (the latest ones), and added by each "Mostrar passos anteriores": a task of
// thousands of steps draws, and asks icons for, only these.
export const stepsPerDraw = 50;

export interface StepFeedProps {
  linhas: FeedLine[];
  // The working line's label; empty while nothing runs.
  aTrabalhar?: string;
  pensar?: boolean;
  nota?: ReactNode;
  saidaAoVivo?: string;
  onAbrirFicheiro?(id: string): void;
  rotulo?: string;
  anunciar?: boolean;
  onTentarDeNovo?(line: FeedLine): void;
}

const lastLines = (text: string) => text.split('\n').slice(-liveLines).join('\n');

export function StepFeed({
  linhas,
  aTrabalhar,
  pensar = false,
  nota,
  saidaAoVivo,
  onAbrirFicheiro,
  rotulo = 'Passos da tarefa',
  anunciar = false,
  onTentarDeNovo,
}: StepFeedProps) {
  const shownSteps = useShownCount(stepsPerDraw);
  if (linhas.length === 0 && !aTrabalhar) return null;
  const earlier = Math.max(0, linhas.length - shownSteps.count);
  const spinner = <LoaderCircle size={14} className="vb-spin" aria-hidden />;
  return (
    <ol className="vb-work-passos" aria-label={rotulo} aria-live={anunciar ? 'polite' : undefined}>
      {earlier > 0 && (
        <li className="vb-passos-anteriores">
          <ShowMore hidden={earlier} onMore={shownSteps.more} label="Mostrar passos anteriores" className="vb-work-toggle" />
        </li>
      )}
      {(earlier > 0 ? linhas.slice(earlier) : linhas).map((line) => (
        <li key={line.seq} data-icone={line.linha.icon}>
          <StepLine linha={line.linha} onAbrirFicheiro={onAbrirFicheiro} />
          {onTentarDeNovo && line.linha.icon === 'erro' && line.linha.ferramenta && (
            <button type="button" className="vb-work-tentar" onClick={() => onTentarDeNovo(line)}>
              Tentar de novo
            </button>
          )}
        </li>
      ))}
      {aTrabalhar && (
        <li className="vb-passo-agora" data-agora="" data-pensar={pensar || undefined}>
          {saidaAoVivo ? (
            <details className="vb-passo-detalhes">
              <summary className="vb-passo-linha">
                {spinner}
                <span>{`${aTrabalhar}…`}</span>
              </summary>
              <pre className="vb-work-output" aria-label="Saída em direto">
                {lastLines(saidaAoVivo)}
              </pre>
            </details>
          ) : (
            <span className="vb-passo-linha">
              {pensar ? <span className="vb-live-dot" aria-hidden /> : spinner}
              <span>{`${aTrabalhar}…`}</span>
            </span>
          )}
          {nota && <p className="vb-passo-nota">{nota}</p>}
        </li>
      )}
    </ol>
  );
}
