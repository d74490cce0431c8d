import { Download, FileSpreadsheet, FileText, Presentation } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import type { DocumentOffer } from '../assistant-text';

const formats = {
  pdf: { label: 'PDF', Icon: FileText },
  docx: { label: 'Word', Icon: FileText },
  pptx: { label: 'PowerPoint', Icon: Presentation },
  xlsx: { label: 'Excel', Icon: FileSpreadsheet },
};

const busyMs = 2500;

// The document a reply offers; the root builds it from the reply and saves it.
export function DocumentCard({ doc, onOpen }: { doc: DocumentOffer; onOpen?: () => void }) {
  const [busy, setBusy] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const { label, Icon } = formats[doc.format];
  return (
    <button
      type="button"
      className="vb-doc-card"
      title={onOpen ? 'Descarregar' : undefined}
      disabled={!onOpen || busy}
      onClick={() => {
        onOpen?.();
        setBusy(true);
        timer.current = setTimeout(() => setBusy(false), busyMs);
      }}
    >
      <Icon size={22} aria-hidden className="vb-doc-icon" />
      <span className="vb-doc-body">
        <span className="vb-doc-title">{doc.title}</span>
        <span className="vb-doc-meta">
          {label} · {busy ? 'a gerar…' : 'toca para descarregar'}
        </span>
      </span>
      <Download size={16} aria-hidden className="vb-doc-download" />
    </button>
  );
}
