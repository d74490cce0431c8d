import { memo } from 'react';
import { renderMath, useKatex } from './maths';

interface MathViewProps {
  tex: string;
  bloco?: boolean;
  // The formula is still being written: show its source until it is complete.
  aEscrever?: boolean;
}

export const MathView = memo(function MathView({ tex, bloco = false, aEscrever = false }: MathViewProps) {
  const katex = useKatex();
  const html = katex && !aEscrever ? renderMath(katex, tex, bloco) : null;
  const className = bloco ? 'vb-math vb-math-bloco' : 'vb-math';
  if (html === null) {
    return (
      <span className={className}>
        <code className="vb-math-cru">{tex}</code>
      </span>
    );
  }
  // The one place where markup goes into a message: KaTeX's own output, built by the library
  // from the TeX (never the message text itself as HTML), with `trust` off so that no TeX command
  // can add links, classes or styles of its own.
  return <span className={className} dangerouslySetInnerHTML={{ __html: html }} />;
});
