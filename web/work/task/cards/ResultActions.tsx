// What the user does with a finished task's result: copy it, export it as a document, share the
// conversation read-only, or put the request back in the composer to change it.
import { Check, Copy, Download, Pencil, Share2 } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { useOptionalPlatform, useTransport } from '../../../app/providers';
import { MenuItemButton } from '../../../app/ui/MenuItemButton';
import { toast } from '../../../app/ui/toast';
import { useMenuKeys } from '../../../app/ui/use-menu-keys';
import { useOutsideClose } from '../../../app/ui/use-outside-close';

export const resultFormats = [
  { label: 'Word (.docx)', formato: 'docx' },
  { label: 'PDF', formato: 'pdf' },
  { label: 'Markdown (.md)', formato: 'md' },
] as const;

const copiedMs = 1_500;

export interface ResultActionsProps {
  taskId: string;
  resultado: string;
  conversationId?: string;
  pedido?: string;
  onEditar?(pedido: string): void;
}

export function ResultActions({ taskId, resultado, conversationId, pedido, onEditar }: ResultActionsProps) {
  const platform = useOptionalPlatform();
  const transport = useTransport();
  const [copied, setCopied] = useState(false);
  const [menuOpen, setMenuOpen] = useState(false);
  const [sharing, setSharing] = useState(false);
  const wrap = useRef<HTMLDivElement>(null);
  const trigger = useRef<HTMLButtonElement>(null);
  const menu = useRef<HTMLDivElement>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const closeMenu = () => setMenuOpen(false);
  useOutsideClose(menuOpen, closeMenu, wrap);
  const closeAndReturn = useMenuKeys(menuOpen, menu, { items: '[role="menuitem"]', close: closeMenu, trigger, focusOnOpen: true });

  const copyText = (text: string) => Promise.resolve().then(() => (platform ? platform.copyText(text) : navigator.clipboard.writeText(text)));

  const copy = () => {
    copyText(resultado).then(
      () => {
        setCopied(true);
        clearTimeout(copiedTimer.current);
        copiedTimer.current = setTimeout(() => setCopied(false), copiedMs);
      },
      () => toast.error('Não foi possível copiar.'),
    );
  };

  const exportAs = (formato: string) => {
    closeAndReturn();
    const path = `/api/work/tasks/${encodeURIComponent(taskId)}/resultado?formato=${formato}`;
    if (platform?.download) platform.download(path, { title: 'Exportar resultado', folder: 'documents' });
    else window.location.assign(path);
  };

  const share = async () => {
    if (!conversationId || sharing) return;
    setSharing(true);
    try {
      const { url } = await transport.conversations.createShare(conversationId);
      await copyText(url).then(
        () => toast.info('Link copiado — quem o tiver vê esta conversa (só de leitura).'),
        () => toast.info(url),
      );
    } catch {
      toast.error('Não foi possível criar o link.');
    } finally {
      setSharing(false);
    }
  };

  return (
    <div className="vb-work-resultado-acoes" role="group" aria-label="Resultado">
      <button type="button" onClick={copy}>
        {copied ? <Check size={14} aria-hidden /> : <Copy size={14} aria-hidden />}
        {copied ? 'Copiado' : 'Copiar'}
      </button>
      <div className="vb-work-exportar" ref={wrap}>
        <button ref={trigger} type="button" aria-haspopup="menu" aria-expanded={menuOpen} onClick={() => setMenuOpen((open) => !open)}>
          <Download size={14} aria-hidden /> Exportar
        </button>
        {menuOpen && (
          <div ref={menu} className="vb-menu" role="menu" aria-label="Exportar">
            {resultFormats.map(({ label, formato }) => (
              <MenuItemButton key={formato} label={label} icon={null} onClick={() => exportAs(formato)} />
            ))}
          </div>
        )}
      </div>
      {conversationId && (
        <button type="button" disabled={sharing} onClick={() => void share()}>
          <Share2 size={14} aria-hidden /> Partilhar
        </button>
      )}
      {pedido && onEditar && (
        <button type="button" onClick={() => onEditar(pedido)}>
          <Pencil size={14} aria-hidden /> Editar o pedido
        </button>
      )}
    </div>
  );
}
