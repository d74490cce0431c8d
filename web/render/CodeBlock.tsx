import { Check, Copy } from 'lucide-react';
import { useCopyFeedback } from './copy-feedback';
import { HighlightedCode } from './HighlightedCode';

// `wholeCode`, for a block shown only in part: all its code, which the copy button copies.
export function CodeBlock({ lang, code, wholeCode }: { lang: string; code: string; wholeCode?: () => string }) {
  const [copied, copy] = useCopyFeedback();
  return (
    <div className="vb-codeblock">
      <div className="vb-codeblock-head">
        <span className="vb-codeblock-lang">{lang || 'texto'}</span>
        <button type="button" className="vb-codeblock-copy" aria-label="Copiar código" onClick={() => copy(wholeCode ? wholeCode() : code)}>
          {copied ? <Check size={14} aria-hidden /> : <Copy size={14} aria-hidden />}
        </button>
      </div>
      <pre className="vb-codeblock-pre">
        <HighlightedCode code={code} lang={lang} />
      </pre>
    </div>
  );
}
