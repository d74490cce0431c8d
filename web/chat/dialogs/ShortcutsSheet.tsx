// The sheet of keyboard shortcuts, with the keys as this system writes them.
import { shortcutKeys } from '../../app/platform';
import { ModalSheet } from '../../app/ui/ModalSheet';

// The keys as written on a Mac; `shortcutKeys` spells them out elsewhere.
export const shortcuts = [
  ['⌘K', 'Pesquisar em todas as conversas'],
  ['⌘⇧O', 'Nova conversa'],
  ['⌘/', 'Esta lista de atalhos'],
  ['Enter', 'Enviar mensagem'],
  ['Shift+Enter', 'Nova linha'],
  ['/', 'Comandos rápidos no composer'],
  ['Esc', 'Fechar painéis'],
  ['Começar a escrever', 'Foca o composer automaticamente'],
  ['⌘↵', 'VeboWork: começar o plano ou permitir a ação'],
  ['⌘.', 'VeboWork: parar a tarefa'],
  ['⌘⇧E', 'VeboWork: editar o pedido'],
] as const;

export function ShortcutsSheet({ onClose }: { onClose(): void }) {
  return (
    <ModalSheet open title="Atalhos de teclado" className="vb-shortcut" onClose={onClose}>
      <ul className="vb-shortcut-list">
        {shortcuts.map(([keys, label]) => (
          <li key={label} className="vb-shortcut-row">
            <span>{label}</span>
            <kbd className="vb-kbd">{shortcutKeys(keys)}</kbd>
          </li>
        ))}
      </ul>
    </ModalSheet>
  );
}
