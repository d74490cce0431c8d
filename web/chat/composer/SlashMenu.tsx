import { ExitPresence } from '../../app/ui/ExitPresence';
import type { SlashCommand } from './slash-commands';

// The templates a leading "/" offers; a press applies one without taking the focus from the box.
export function SlashMenu({ matches, onApply }: { matches: readonly SlashCommand[]; onApply(template: string): void }) {
  return (
    <ExitPresence>
      {matches.length > 0 && (
        <div className="vb-slash-menu" role="menu">
          {matches.map((command) => (
            <button
              key={command.cmd}
              type="button"
              role="menuitem"
              className="vb-slash-item"
              onMouseDown={(event) => {
                event.preventDefault();
                onApply(command.template);
              }}
            >
              <span className="vb-slash-cmd">{command.cmd}</span>
              <span className="vb-slash-label">{command.label}</span>
            </button>
          ))}
        </div>
      )}
    </ExitPresence>
  );
}
