import { describe, expect, it } from 'vitest';
import { serviceForTests } from './support.ts';

const h = serviceForTests();

interface Chunk {
  choices?: { delta: { content?: string; tool_calls?: { index: number; id?: string; function: { name?: string; arguments?: string } }[] } }[];
  usage?: unknown;
  error?: unknown;
  vebo_status?: unknown;
}

// The turn's data lines, and what they add up to.
async function turn(messages: unknown[]) {
  const response = await h.post('/api/code/turn', { brand: 'ruvel', messages, stream: true, max_tokens: 4096 });
  const body = await response.text();
  const data = body
    .split('\n')
    .filter((line) => line.startsWith('data: '))
    .map((line) => line.slice(6));
  const chunks = data.filter((d) => d !== '[DONE]').map((d) => JSON.parse(d) as Chunk);
  const calls = new Map<number, { id: string; name: string; args: string }>();
  for (const chunk of chunks) {
    for (const piece of chunk.choices?.[0]?.delta.tool_calls ?? []) {
      const call = calls.get(piece.index) ?? { id: '', name: '', args: '' };
      calls.set(piece.index, { id: piece.id ?? call.id, name: call.name + (piece.function.name ?? ''), args: call.args + (piece.function.arguments ?? '') });
    }
  }
  return {
    status: response.status,
    retryAfter: response.headers.get('retry-after'),
    body,
    done: data.at(-1) === '[DONE]',
    text: chunks.map((c) => c.choices?.[0]?.delta.content ?? '').join(''),
    calls: [...calls.values()].map((c) => ({ ...c, args: JSON.parse(c.args) as unknown })),
    special: chunks.filter((c) => c.error || c.vebo_status || c.usage),
  };
}

const user = (content: string) => ({ role: 'user', content });

describe('/api/code/turn', () => {
  it('answers text and usage by default, and needs a credential', async () => {
    const reply = await turn([{ role: 'system', content: 'S' }, user('olá')]);
    expect(reply).toMatchObject({ status: 200, done: true, text: 'Olá! Sou o Vebo Code de testes. Pediste: «olá»', special: [{ choices: [], usage: { prompt_tokens: 100, completion_tokens: 20 } }] });
    expect((await fetch(`${h.service.url}/api/code/turn`, { method: 'POST', body: '{}' })).status).toBe(401);
    expect((await h.post('/api/code/turn', { messages: 'x' })).status).toBe(400);
  });

  it('calls several tools at once in pieces, then ends with their results', async () => {
    const reply = await turn([user('/ferramenta read_file {"path":"a.txt"}\n/ferramenta grep {"pattern":"x y"}')]);
    expect(reply.calls).toEqual([
      { id: 'call_1', name: 'read_file', args: { path: 'a.txt' } },
      { id: 'call_2', name: 'grep', args: { pattern: 'x y' } },
    ]);
    const after = await turn([user('…'), { role: 'assistant', content: '' }, { role: 'tool', tool_call_id: 'call_1', content: 'um' }, { role: 'tool', tool_call_id: 'call_2', content: 'dois' }]);
    expect(after.text).toBe('Concluído. Resultados:\n- um\n- dois');
  });

  it('streams a status notice and an error chunk, and refuses with plan_concurrency', async () => {
    expect((await turn([user('/estado A aquecer')])).special[0]).toEqual({ vebo_status: { text: 'A aquecer', fase: 'a_arrancar' } });
    const failed = await turn([user('/erro Sem memória')]);
    expect(failed.special).toEqual([{ error: { message: 'Sem memória', code: 'modelo_falhou' } }]);
    expect(failed.done).toBe(false);
    const busy = [await turn([user('/ocupado 2')]), await turn([user('/ocupado 2')]), await turn([user('/ocupado 2')])];
    expect(busy.map((r) => r.status)).toEqual([429, 429, 200]);
    expect(JSON.parse(busy[0].body)).toEqual({ error: { message: 'Já tens um turno a correr.', code: 'plan_concurrency' } });
    expect(busy[0].retryAfter).toBe('0.1');
    expect(busy[2].text).toBe('Já estou livre.');
  });

  it('plays turns queued by a test before reading the message', async () => {
    await h.control('code-turns', { turns: [{ calls: [{ name: 'bash', args: { command: 'ls' } }], usage: [1, 2] }] });
    expect((await turn([user('qualquer coisa')])).calls).toEqual([{ id: 'call_1', name: 'bash', args: { command: 'ls' } }]);
    expect((await turn([user('outra')])).text).toMatch(/^Olá!/);
    expect((await h.control('code-turns', { turns: 'x' })).status).toBe(400);
  });

  it('plays a scripted behaviour step by step, each tool result bringing the next', async () => {
    const request = user('muda a saudação do README');
    const step = async (assistants: number) => {
      const history: unknown[] = [request];
      for (let k = 0; k < assistants; k++) history.push({ role: 'assistant', content: '' }, { role: 'tool', tool_call_id: `c${k}`, content: `resultado ${k}` });
      return turn(history);
    };
    expect((await step(0)).calls.map((c) => c.name)).toEqual(['update_plan', 'read_file', 'task']);
    expect((await step(1)).calls).toMatchObject([{ name: 'edit_file', args: { path: 'README.md', old_string: 'olá mundo', new_string: 'olá Vebo' } }]);
    expect((await step(3)).calls).toMatchObject([{ name: 'bash', args: { command: 'rm -f registo.txt' } }]);
    expect((await step(4)).text).toBe('Terminei. Resultados:\n- resultado 3');
  });
});
