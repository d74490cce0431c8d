import { describe, expect, it } from 'vitest';
import { json, serviceForTests } from './support.ts';

const h = serviceForTests({ fixedNow: Date.parse('2026-03-02T10:00:00Z') });

const newTask = async () =>
  (await json<{ task: { id: string } }>(h.post('/api/work/tasks', { goal: 'Vê https://a.pt', url: 'https://a.pt', sites: [], brand: 'lirvo', requestId: 'r1', chat: true }))).task.id;
const play = (taskId: string, move: unknown) => json(h.control(`work/live/${taskId}`, move));

// Reads the live stream's messages until `count` have arrived, then leaves.
async function messages(taskId: string, count: number): Promise<Record<string, unknown>[]> {
  const abort = new AbortController();
  const response = await h.api(`/api/work/tasks/${taskId}/ao-vivo`, { signal: abort.signal });
  const reader = response.body!.pipeThrough(new TextDecoderStream()).getReader();
  const read: Record<string, unknown>[] = [];
  let buffer = '';
  while (read.length < count) {
    const { value } = await reader.read();
    buffer += value;
    for (let end = buffer.indexOf('\n\n'); end >= 0; end = buffer.indexOf('\n\n')) {
      read.push(JSON.parse(buffer.slice(6, end)) as Record<string, unknown>);
      buffer = buffer.slice(end + 2);
    }
  }
  abort.abort();
  return read;
}

describe('the live browser', () => {
  it('streams the state and the last frame, then what the test pushes', async () => {
    const taskId = await newTask();
    await play(taskId, { frames: 2, tapado: true });
    const reading = messages(taskId, 4);
    await new Promise((done) => setTimeout(done, 50));
    await play(taskId, { aviso: 'A página mudou.', fim: true });
    const [estado, frame, aviso, fim] = await reading;
    expect(estado).toEqual({ t: 'estado', estado: { controlador: 'agente' } });
    expect(frame).toMatchObject({ t: 'frame', w: 320, h: 200, vw: 1280, vh: 800, tapado: true });
    expect(Buffer.from(String(frame.jpeg), 'base64').subarray(0, 2)).toEqual(Buffer.from([0xff, 0xd8]));
    expect([aviso, fim]).toEqual([{ t: 'aviso', mensagem: 'A página mudou.' }, { t: 'fim' }]);
  });

  it('answers commands, scripted answers first, and keeps every one for the test', async () => {
    const taskId = await newTask();
    await play(taskId, { answers: [{ tipo: 'entrada', status: 429, body: { error: 'Devagar.' } }] });
    const input = { tipo: 'entrada', eventos: [{ t: 'texto', texto: 'olá' }] };
    expect((await h.post(`/api/work/tasks/${taskId}/ao-vivo`, input)).status).toBe(429);
    expect(await json(h.post(`/api/work/tasks/${taskId}/ao-vivo`, input))).toEqual({ ok: true });
    const taken = await json<{ estado: Record<string, unknown> }>(h.post(`/api/work/tasks/${taskId}/ao-vivo`, { tipo: 'assumir' }));
    expect(taken.estado).toMatchObject({ controlador: 'utilizador', ate: expect.any(Number) });
    expect((await h.post(`/api/work/tasks/${taskId}/ao-vivo`, { tipo: 'voar' })).status).toBe(400);
    const { commands } = await json<{ commands: unknown[] }>(fetch(`${h.service.url}/__test/work/live/${taskId}/commands`));
    expect(commands).toEqual([input, input, { tipo: 'assumir' }, { tipo: 'voar' }]);
  });

  it('serves the replay keyframes once the test gives them', async () => {
    const taskId = await newTask();
    expect((await h.api(`/api/work/tasks/${taskId}/replay`)).status).toBe(404);
    await play(taskId, { keyframes: [{ label: 'Abri a loja' }, { label: 'Li os preços' }] });
    const { keyframes } = await json<{ keyframes: { seq: number; label: string }[] }>(h.api(`/api/work/tasks/${taskId}/replay`));
    expect(keyframes.map((k) => [k.seq, k.label])).toEqual([
      [1, 'Abri a loja'],
      [2, 'Li os preços'],
    ]);
    const image = await h.api(`/api/work/tasks/${taskId}/replay/2`);
    expect(image.headers.get('content-type')).toBe('image/jpeg');
    expect((await h.api(`/api/work/tasks/${taskId}/replay/3`)).status).toBe(404);
    expect((await h.api('/api/work/tasks/nada/ao-vivo')).status).toBe(404);
  });
});
