import { Check, Copy } from 'lucide-react';
import { useCopyFeedback } from '../../render/copy-feedback';

export function CopyButton({ text }: { text: string }) {
  const [copied, copy] = useCopyFeedback();
  return (
    <button type="button" className="vb-action-btn" aria-label="Copiar" title={copied ? 'Copiado' : 'Copiar'} onClick={() => copy(text)}>
      {copied ? <Check size={15} aria-hidden /> : <Copy size={15} aria-hidden />}
    </button>
  );
}
