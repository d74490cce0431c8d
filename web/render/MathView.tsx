import { memo, useRef } from 'react';
import { useWorkAfterFrame } from './after-frame';
import { maxFormulaChars } from './bounds';
import { takeFormula, useFormulaBudget } from './formula-budget';
import { formulaKey, renderMath, typesetBefore, useKatex, type KatexModule } from './maths';
import { useWorkLater } from './streaming-context';

interface MathViewProps {
  tex: string;
  bloco?: boolean;
  // The formula is still being written: show its source until it is complete.
  aEscrever?: boolean;
}

export const MathView = memo(function MathView({ tex, bloco = false, aEscrever = false }: MathViewProps) {
  const katex = useKatex();
  // A formula longer than any a reply writes shows as its source: typeset, it could take seconds.
  const html = useTypeset(aEscrever || tex.length > maxFormulaChars ? null : katex, tex, bloco);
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

// The formula's HTML, or null while it shows as source. While a reply is being written, a formula
// not typeset before is typeset after the frame that completes it: in that frame, KaTeX's work
// would join the styling and layout of the new formula, among the longest frames of a reply. So is
// a formula past those its reply puts in place in one task (see formula-budget.ts).
function useTypeset(katex: KatexModule | null, tex: string, bloco: boolean): string | null {
  const budget = useFormulaBudget();
  const workLater = useWorkLater();
  const key = formulaKey(tex, bloco);
  // Decided once for each formula this view shows, when KaTeX is at hand: at once, or later.
  const decided = useRef<{ key: string; now: boolean } | null>(null);
  if (katex !== null && decided.current?.key !== key) {
    const known = typesetBefore(tex, bloco) !== undefined;
    decided.current = { key, now: (known || !workLater) && takeFormula(budget) };
  }
  const later = katex !== null && !decided.current!.now;
  useWorkAfterFrame(later ? key : null, () => {
    renderMath(katex!, tex, bloco);
    decided.current = { key, now: true };
  });
  // A formula typeset before comes from renderMath's cache.
  return katex === null || later ? null : renderMath(katex, tex, bloco);
}
