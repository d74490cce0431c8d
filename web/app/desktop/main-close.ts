import { insideDesktop, invoke } from '../bridge';

// What closing the main window does on this desktop: it hides while the desktop shows the
// application's menu-bar icon (which brings it back), and quits without one.
export type MainCloseAction = 'hide' | 'quit';

// Nothing outside the desktop, or when the answer cannot be had.
export async function mainCloseAction(): Promise<MainCloseAction | null> {
  if (!insideDesktop()) return null;
  try {
    const action = await invoke<unknown>('main_close_action');
    return action === 'hide' || action === 'quit' ? action : null;
  } catch {
    return null;
  }
}
