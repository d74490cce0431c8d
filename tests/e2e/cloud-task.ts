// A signed-in app showing a cloud task's view, for the tests and measures that script what the
// task sends: a new user, a task made in a conversation, the app opened on it.
import { createTestUser, serviceUrl, signIn, startApp, type AppSession } from './harness.ts';
import { pageChecks } from './page-checks.ts';

export async function appOnNewTask(goal: string, options: { binary?: string } = {}): Promise<{ app: AppSession; taskId: string }> {
  const token = await createTestUser(`tarefa-${Date.now()}-${Math.round(Math.random() * 1e6)}@vebochat.test`, 'Teste Tarefa');
  const response = await fetch(`${serviceUrl}/api/work/tasks`, {
    method: 'POST',
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: JSON.stringify({ goal, url: 'https://loja.example', sites: [], brand: 'lirvo', requestId: `pedido-${Date.now()}`, chat: true }),
  });
  const taskId = ((await response.json()) as { task: { id: string } }).task.id;
  const app = await startApp(options);
  await signIn(app, token);
  const { until } = pageChecks(() => app);
  await until('the conversation in the sidebar', `(() => { const t = [...document.querySelectorAll('.vb-conversation-title')].find((e) => e.textContent.includes(${JSON.stringify(goal)})); t?.click(); return !!t; })()`);
  await until('the task view', `document.querySelector('.vb-msg-assistant .vb-work-task')`);
  return { app, taskId };
}
