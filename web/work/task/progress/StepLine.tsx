// One step of the feed: its icon and text, folding open onto the full text, its note and its data
// when it has more to show than one short line.
import { ChevronDown } from 'lucide-react';
import { memo } from 'react';
import { LineIcon } from './line-icons';
import { hasDataBlock } from './step-data';
import { StepDataBlock } from './StepDataBlock';
import type { StepLineData } from './step-line';

const longText = 64;

// Memoised: the view model hands a settled step the same line object on every event.
export const StepLine = memo(function StepLine({ linha, onAbrirFicheiro }: { linha: StepLineData; onAbrirFicheiro?(id: string): void }) {
  const { dados } = linha;
  if (dados?.tipo === 'comando') return <StepDataBlock dados={dados} />;
  const long = linha.texto.length > longText;
  const withData = !!dados && dados.tipo !== 'workspace' && hasDataBlock(dados);
  if (!long && !linha.nota && !withData) {
    return (
      <span className="vb-passo-linha">
        <LineIcon line={linha} />
        <span className="vb-passo-texto">{linha.texto}</span>
      </span>
    );
  }
  return (
    <details className="vb-passo-detalhes">
      <summary className="vb-passo-linha">
        <LineIcon line={linha} />
        <span className="vb-passo-texto">{linha.texto}</span>
        <ChevronDown size={14} className="vb-passo-seta" aria-hidden />
      </summary>
      <div className="vb-passo-corpo">
        {long && <p className="vb-passo-completo">{linha.texto}</p>}
        {linha.nota && <p className="vb-passo-nota">{linha.nota}</p>}
        {withData && <StepDataBlock dados={dados} onAbrirFicheiro={onAbrirFicheiro} />}
      </div>
    </details>
  );
});
