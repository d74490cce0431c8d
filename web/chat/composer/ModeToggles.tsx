import { Globe, ImagePlus, X } from 'lucide-react';

export interface ModeTogglesProps {
  imageMode: boolean;
  onImageModeChange?(on: boolean): void;
  webMode: boolean;
  onWebModeChange?(on: boolean): void;
}

// The switches for creating an image and for searching the web; each shows only when offered,
// and the web switch hides while an image is being described.
export function ModeToggles({ imageMode, onImageModeChange, webMode, onWebModeChange }: ModeTogglesProps) {
  return (
    <>
      {onImageModeChange && (
        <button
          type="button"
          className={imageMode ? 'vb-image-mode is-active' : 'vb-image-mode'}
          aria-pressed={imageMode}
          aria-label="Criar imagem"
          title="Criar imagem"
          onClick={() => onImageModeChange(!imageMode)}
        >
          <ImagePlus size={16} aria-hidden />
          Imagem
          {imageMode && <X size={12} aria-hidden />}
        </button>
      )}
      {onWebModeChange && !imageMode && (
        <button
          type="button"
          className={webMode ? 'vb-image-mode is-active' : 'vb-image-mode'}
          aria-pressed={webMode}
          aria-label="Pesquisar na web"
          title={webMode ? 'A pesquisa na web está ligada para esta conversa' : 'Pesquisar na web antes de responder'}
          onClick={() => onWebModeChange(!webMode)}
        >
          <Globe size={16} aria-hidden />
          Web
          {webMode && <X size={12} aria-hidden />}
        </button>
      )}
    </>
  );
}
