import { FileText, LoaderCircle, X } from 'lucide-react';

export interface AttachmentChipProps {
  nome: string;
  previewUrl?: string;
  documento?: boolean;
  aSubir?: boolean;
  onRemove?: () => void;
}

// "Documento" for a library document, else the extension in capitals (at most 5 letters), else "Ficheiro".
export function attachmentKind(nome: string, documento = false): string {
  if (documento) return 'Documento';
  const dot = nome.lastIndexOf('.');
  const extension = dot >= 0 ? nome.slice(dot + 1).toUpperCase().slice(0, 5) : '';
  return extension || 'Ficheiro';
}

export function AttachmentChip({ nome, previewUrl, documento = false, aSubir = false, onRemove }: AttachmentChipProps) {
  const classes = ['vb-anexo', previewUrl ? 'vb-anexo-imagem' : 'vb-anexo-ficheiro'];
  if (aSubir) classes.push('vb-anexo-a-subir');
  return (
    <div role="listitem" title={nome} className={classes.join(' ')}>
      {previewUrl ? (
        <img src={previewUrl} alt={nome} />
      ) : (
        <>
          <FileText size={18} className="vb-anexo-icone" aria-hidden />
          <span className="vb-anexo-nome">{nome}</span>
          <span className="vb-anexo-tipo">{attachmentKind(nome, documento)}</span>
        </>
      )}
      {aSubir && (
        <span className="vb-anexo-progresso" role="status" aria-label={`A carregar ${nome}`}>
          <LoaderCircle size={16} className="vb-spin" aria-hidden />
        </span>
      )}
      {!aSubir && onRemove && (
        <button type="button" className="vb-anexo-remover" aria-label={`Remover ${nome}`} title="Remover" onClick={onRemove}>
          <X size={12} aria-hidden />
        </button>
      )}
    </div>
  );
}
