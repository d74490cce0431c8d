import { useRef, useState } from 'react';
import { usePlatform } from '../../app/providers';
import { ExitPresence } from '../../app/ui/ExitPresence';
import type { ConversationList } from '../sidebar/use-conversation-list';
import { WorkTasksPanel, type ChatMode } from '../work-seam';
import { canvasDocFromText, CanvasPanel, GlobalSearch, GroupMemoryDialog, ShortcutsSheet, type CanvasDocument } from './overlays';

// Which of the screen's surfaces are open; canvas documents are numbered from 1.
export function useOverlays() {
  const [canvas, setCanvas] = useState<CanvasDocument | null>(null);
  const canvasCount = useRef(0);
  const [tasksOpen, setTasksOpen] = useState(false);
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [searchOpen, setSearchOpen] = useState(false);
  return {
    canvas,
    setCanvas,
    openCanvas: (text: string, title: string) => {
      canvasCount.current += 1;
      setCanvas(canvasDocFromText(canvasCount.current, text, title));
    },
    tasksOpen,
    setTasksOpen,
    shortcutsOpen,
    setShortcutsOpen,
    searchOpen,
    setSearchOpen,
  };
}

export type Overlays = ReturnType<typeof useOverlays>;

export interface ScreenOverlaysProps {
  overlays: Overlays;
  list: ConversationList;
  tasksAvailable: boolean;
  setMode(mode: ChatMode): void;
}

// The surfaces opened around the conversation: the canvas, the tasks, the shortcuts, the search
// over every conversation and a group's memory. Each stays mounted while it animates out.
export function ScreenOverlays({ overlays, list, tasksAvailable, setMode }: ScreenOverlaysProps) {
  const platform = usePlatform();
  const { canvas, setCanvas } = overlays;
  return (
    <>
      <ExitPresence>{canvas && <CanvasPanel doc={canvas} onUpdate={setCanvas} onClose={() => setCanvas(null)} />}</ExitPresence>
      <ExitPresence>
        {tasksAvailable && overlays.tasksOpen && (
          <WorkTasksPanel
            onClose={() => overlays.setTasksOpen(false)}
            onOpen={(conversationId) => {
              overlays.setTasksOpen(false);
              setMode('work');
              platform.navigate(`/chat/${conversationId}`);
            }}
          />
        )}
      </ExitPresence>
      <ExitPresence>{overlays.shortcutsOpen && <ShortcutsSheet onClose={() => overlays.setShortcutsOpen(false)} />}</ExitPresence>
      <ExitPresence>
        {overlays.searchOpen && (
          <GlobalSearch
            inicial={list.search}
            onClose={() => overlays.setSearchOpen(false)}
            onOpen={(conversationId, messageId) => {
              overlays.setSearchOpen(false);
              platform.navigate(messageId ? `/chat/${conversationId}#msg-${messageId}` : `/chat/${conversationId}`);
            }}
          />
        )}
      </ExitPresence>
      <ExitPresence>
        {list.editingGroup && (
          <GroupMemoryDialog group={list.editingGroup} onClose={list.closeGroupMemory} onSave={list.saveGroupMemory} />
        )}
      </ExitPresence>
    </>
  );
}
