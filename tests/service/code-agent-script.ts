// Scripted coding-agent behaviours of POST /api/code/turn, chosen by the words of the request:
//   "muda a saudação"  plans, reads README.md and asks a subagent for a summary; then edits the
//                      README's "olá mundo" into "olá Vebo"; then runs "echo feito > registo.txt";
//                      then runs "rm -f registo.txt"; then answers with that last result
//   "corre os testes"  runs "echo testes ok" and answers
// The step is the number of model turns since the request: each tool result brings the next one.
import type { Json } from './http.ts';
import type { TurnScript } from './code-turn.ts';

interface WireMessage {
  role?: unknown;
  content?: unknown;
}

const call = (name: string, args: Json) => ({ name, args });

const scenarios: { words: RegExp; steps: TurnScript[] }[] = [
  {
    words: /muda a saudação/i,
    steps: [
      {
        text: 'Vou ver o projeto primeiro.',
        calls: [
          call('update_plan', {
            todos: [
              { content: 'Ler o README', status: 'in_progress' },
              { content: 'Mudar a saudação', status: 'pending' },
              { content: 'Registar o trabalho', status: 'pending' },
            ],
          }),
          call('read_file', { path: 'README.md' }),
          call('task', { description: 'resumir o README', prompt: 'Resume o README.md deste projeto numa frase.' }),
        ],
      },
      { text: 'Vou mudar a saudação.', calls: [call('edit_file', { path: 'README.md', old_string: 'olá mundo', new_string: 'olá Vebo' })] },
      { text: 'Vou registar o trabalho.', calls: [call('bash', { command: 'echo feito > registo.txt' })] },
      { text: 'E vou limpar o registo.', calls: [call('bash', { command: 'rm -f registo.txt' })] },
    ],
  },
  {
    words: /corre os testes/i,
    steps: [{ text: 'Vou correr os testes.', calls: [call('bash', { command: 'echo testes ok' })] }],
  },
];

function toolResults(messages: WireMessage[]): string[] {
  const results: string[] = [];
  for (let k = messages.length - 1; k >= 0 && messages[k].role === 'tool'; k--) results.unshift(String(messages[k].content ?? ''));
  return results;
}

// The scripted turn for this conversation, or null when no scenario's words are in its request.
export function scenarioTurn(messages: WireMessage[]): TurnScript | null {
  let lastUser = -1;
  messages.forEach((message, index) => {
    if (message.role === 'user') lastUser = index;
  });
  if (lastUser < 0) return null;
  const scenario = scenarios.find((s) => s.words.test(String(messages[lastUser].content ?? '')));
  if (!scenario) return null;
  const step = messages.slice(lastUser + 1).filter((message) => message.role === 'assistant').length;
  if (step < scenario.steps.length) return scenario.steps[step];
  return { text: `Terminei. Resultados:\n${toolResults(messages).map((r) => `- ${r.slice(0, 300)}`).join('\n')}` };
}
