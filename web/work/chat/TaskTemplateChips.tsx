import { CalendarClock, ClipboardList, FileText, Image, Presentation, Search, type LucideIcon } from 'lucide-react';
import { taskTemplates, type TaskTemplateId } from '../client/records';
import { composerWorkStore } from './composer-work-store';

const icons: Record<TaskTemplateId, LucideIcon> = {
  pesquisar: Search,
  formulario: ClipboardList,
  apresentacao: Presentation,
  monitorizar: CalendarClock,
  relatorio: FileText,
  imagens: Image,
};

// Starting requests for an empty Work conversation; a chip puts its request into the composer.
export function TaskTemplateChips({ onEscolher, comImagens = true }: { onEscolher?(pedido: string): void; comImagens?: boolean }) {
  const pick = onEscolher ?? ((pedido: string) => composerWorkStore.getState().porNoComposer(pedido));
  return (
    <div className="vb-chips vb-sugestoes vb-work-modelos" role="group" aria-label="Modelos de tarefa">
      {taskTemplates
        .filter((template) => comImagens || template.id !== 'imagens')
        .map((template) => {
          const Icon = icons[template.id];
          return (
            <button key={template.id} type="button" className="vb-chip" title={template.pedido} onClick={() => pick(template.pedido)}>
              <Icon size={14} aria-hidden />
              {template.titulo}
            </button>
          );
        })}
    </div>
  );
}
