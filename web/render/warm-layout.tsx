// A reply's first blocks cost their frame more than later ones: the text's faces (a heading's
// weight, italics, the code face, KaTeX's) are shaped for the first time, and each kind of block
// renders, is styled and laid out for the first time. A sample reply rendered out of sight while
// the page is idle pays for that before any reply streams.
import { flushSync } from 'react-dom';
import { createRoot } from 'react-dom/client';
import { MarkdownView } from './MarkdownView';

// One of each block a reply has most, with the inline marks prose has.
function sampleReply(formula: string, code: string, language: string): string {
  return [
    '## Secção 1: análise',
    `Texto com **ênfase** e _itálico_, \`modulo_1\`, [uma ligação](https://exemplo.example) e uma fonte [2]. ` +
      `A variável $${formula}$ cresce, enquanto ~~o antigo~~ deixa de contar.`,
    '- primeiro ponto com **ênfase**\n- segundo com `código`\n  - um sub-ponto\n- [x] feita\n- [ ] por fazer',
    '| Coluna | Valor |\n|:--|--:|\n| a | 3 |\n| b | **forte** |',
    '```' + `${language}\n${code}\n` + '```',
    '> Uma nota citada com *itálico*.',
  ].join('\n\n');
}

// Lays the sample out at once, hidden (not painted, not read aloud, not reachable); answers a
// function that takes it down.
export function layOutSampleReply(formula: string, code: string, language: string): () => void {
  const holder = document.createElement('div');
  holder.setAttribute('aria-hidden', 'true');
  holder.inert = true;
  // In view, so that blocks skipped out of view are laid out too.
  holder.style.cssText = 'position:fixed;inset:0 auto auto 0;width:640px;visibility:hidden;contain:layout paint;pointer-events:none';
  document.body.append(holder);
  const root = createRoot(holder);
  flushSync(() =>
    root.render(
      <div className="vb-msg vb-msg-assistant">
        <div className="vb-bubble-assistant">
          <MarkdownView text={sampleReply(formula, code, language)} streaming />
        </div>
      </div>,
    ),
  );
  void holder.offsetHeight;
  return () => {
    root.unmount();
    holder.remove();
  };
}
