import type { AgentTool } from './types';

export type TodoStatus = 'pending' | 'in_progress' | 'completed';

export interface Todo {
  content: string;
  status: TodoStatus;
}

// The plan as the workspace shows it, from the call's arguments.
export function normaliseTodos(value: unknown): Todo[] {
  if (!Array.isArray(value)) return [];
  const todos: Todo[] = [];
  for (const item of value) {
    if (!item || typeof item !== 'object' || Array.isArray(item)) continue;
    const { content, status } = item as { content?: unknown; status?: unknown };
    const text = String(content ?? '').trim();
    if (text === '') continue;
    todos.push({ content: text, status: status === 'in_progress' || status === 'completed' ? status : 'pending' });
  }
  return todos;
}

const marks: Record<TodoStatus, string> = { completed: '[x]', in_progress: '[~]', pending: '[ ]' };

// The visible task list; it stores nothing, since the list lives in the call's arguments.
export const updatePlanTool: AgentTool = {
  name: 'update_plan',
  description:
    'A lista de tarefas visível de um trabalho com 3 ou mais passos (quem usa vê-a a ser riscada). Escreve a lista COMPLETA a cada atualização, com tarefas curtas no imperativo; exatamente uma in_progress de cada vez; marca completed LOGO que acabares cada uma (não em lote no fim). Não uses para pedidos triviais de um só passo.',
  readOnly: true,
  parameters: {
    type: 'object',
    properties: {
      todos: {
        type: 'array',
        items: {
          type: 'object',
          properties: {
            content: { type: 'string', description: 'A tarefa, curta e no imperativo.' },
            status: { type: 'string', enum: ['pending', 'in_progress', 'completed'] },
          },
          required: ['content', 'status'],
        },
      },
    },
    required: ['todos'],
  },
  async run(args) {
    const todos = normaliseTodos(args.todos);
    if (todos.length === 0) return { output: 'lista de tarefas vazia', isError: true };
    const done = todos.filter((todo) => todo.status === 'completed').length;
    const lines = todos.map((todo) => `${marks[todo.status]} ${todo.content}`);
    return { output: [`Plano atualizado (${done}/${todos.length} feitas):`, ...lines].join('\n') };
  },
};
