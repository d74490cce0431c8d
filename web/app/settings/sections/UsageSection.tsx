import { Block, SecondaryButton, SectionHeading, ValueRow } from '../rows';
import type { SectionContext } from './section-context';

const tokens = new Intl.NumberFormat('pt-PT');
const dollars = new Intl.NumberFormat('pt-PT', { style: 'currency', currency: 'USD' });

export function UsageSection({ data }: SectionContext) {
  const summary = data.summary;
  return (
    <>
      <SectionHeading />
      <Block definicao="usage.consumo" title="Consumo deste mês">
        {summary ? (
          <>
            <ValueRow title="Tokens de entrada" value={tokens.format(summary.inputTokens)} />
            <ValueRow title="Tokens de saída" value={tokens.format(summary.outputTokens)} />
            <ValueRow title="Custo deste mês" value={dollars.format(summary.costUsd)} />
          </>
        ) : (
          <p className="vb-def-nota">O consumo está indisponível neste momento. Tenta novamente.</p>
        )}
        <div>
          <SecondaryButton onClick={() => void data.refreshUsage()}>Atualizar</SecondaryButton>
        </div>
      </Block>
    </>
  );
}
