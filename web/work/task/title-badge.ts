// The window title counts the task views waiting for the user while the window is hidden, and a
// desktop notice says when a task needs the user (only where the user switched such notices on).
// Shared by every task view; nothing here throws.

const waiting = new Set<string>();
let savedTitle: string | null = null;
let listening = false;

const badgeOf = (title: string) => `(${waiting.size}) À espera de ti · ${title}`;
const isBadge = (title: string) => /^\(\d+\) À espera de ti · /.test(title);

function applyBadge(): void {
  try {
    const hidden = document.visibilityState === 'hidden';
    if (waiting.size > 0 && hidden) {
      if (savedTitle === null || !isBadge(document.title)) savedTitle = document.title;
      document.title = badgeOf(savedTitle);
    } else {
      if (savedTitle !== null && isBadge(document.title)) document.title = savedTitle;
      savedTitle = null;
    }
  } catch {
    // a title is never worth a failure
  }
}

export function setWaiting(key: string, isWaiting: boolean): void {
  if (!listening) {
    listening = true;
    document.addEventListener('visibilitychange', applyBadge);
  }
  if (isWaiting) waiting.add(key);
  else waiting.delete(key);
  applyBadge();
}

export type NoticeKind = 'concluida' | 'parada' | 'aprovacao' | 'pergunta' | 'controlo' | 'espera';

const noticeTexts: Record<NoticeKind, string> = {
  concluida: 'A tua tarefa terminou.',
  parada: 'A tarefa precisa da tua atenção.',
  aprovacao: 'Uma ação precisa da tua aprovação.',
  pergunta: 'O VeboWork tem uma pergunta para ti.',
  controlo: 'O agente precisa que assumas o browser.',
  espera: 'A tarefa precisa da tua atenção.',
};

// Only while the window is hidden, the switch `vebochat.work.avisos-browser` holds "1" and the
// permission was granted; the application itself never sets the switch nor asks for the permission.
export function notifyTask(kind: NoticeKind, taskId: string): void {
  try {
    if (document.visibilityState !== 'hidden' || typeof Notification === 'undefined') return;
    if (localStorage.getItem('vebochat.work.avisos-browser') !== '1' || Notification.permission !== 'granted') return;
    const notice = new Notification('VeboWork', { body: noticeTexts[kind], tag: `vebowork-${taskId}` });
    notice.onclick = () => {
      window.focus();
      notice.close();
    };
  } catch {
    // notices are a courtesy
  }
}
