import { MessageSquareText, PanelLeftClose, PanelLeftOpen, SquareTerminal } from 'lucide-react';
import { SidebarPortal } from './chrome-slots';

export type WorkspaceId = 'chat' | 'code';

const workspaces = [
  { id: 'chat', label: 'Chat', icon: MessageSquareText },
  { id: 'code', label: 'Code', icon: SquareTerminal },
] as const;

export function WorkspaceSwitch({ active, onSelect }: { active: WorkspaceId; onSelect(id: WorkspaceId): void }) {
  return (
    <nav className="vb-workspace-switch" aria-label="Espaço de trabalho">
      {workspaces.map(({ id, label, icon: Icon }) => (
        <button
          key={id}
          type="button"
          aria-label={label}
          title={label}
          aria-current={id === active ? 'page' : undefined}
          onClick={() => onSelect(id)}
        >
          <Icon size={15} aria-hidden="true" />
          {label}
        </button>
      ))}
    </nav>
  );
}

// The top of a sidebar, drawn in the chrome's sidebar slot: room for the system's window
// buttons, the collapse button and the switch between the two workspaces.
export function SidebarToolbar({
  collapsed,
  onToggle,
  active,
  onSelect,
}: {
  collapsed: boolean;
  onToggle(): void;
  active: WorkspaceId;
  onSelect(id: WorkspaceId): void;
}) {
  const label = collapsed ? 'Mostrar menu lateral' : 'Ocultar menu lateral';
  const Icon = collapsed ? PanelLeftOpen : PanelLeftClose;
  return (
    <SidebarPortal>
      <div className={collapsed ? 'vb-sidebar-toolbar is-collapsed' : 'vb-sidebar-toolbar'}>
        <div className="vb-native-controls-space" aria-hidden="true" />
        <button
          type="button"
          className="vb-rail-collapse"
          aria-label={label}
          title={label}
          aria-expanded={!collapsed}
          onClick={onToggle}
        >
          <Icon size={17} aria-hidden="true" />
        </button>
        <WorkspaceSwitch active={active} onSelect={onSelect} />
      </div>
    </SidebarPortal>
  );
}
