import { describe, expect, it } from 'vitest';
import { ErroDoServidor } from '../../../app/server-error';
import type { LiveMessage } from '../../client/work-stream';
import { retryDelayMs, runLiveConnection } from './connection';
import type { ConnectionState } from './live-records';

type Attempt = LiveMessage[] | Error;

// Runs the loop over scripted attempts (each a list of messages, or a failure); waits are
// recorded, not waited, and the loop is stopped once the script runs out.
async function loop(attempts: Attempt[]) {
  const abort = new AbortController();
  const states: ConnectionState[] = [];
  const messages: unknown[] = [];
  const errors: (string | null)[] = [];
  const waits: number[] = [];
  let calls = 0;
  const api = {
    async *connect() {
      const attempt = attempts[calls++];
      if (attempt === undefined) {
        abort.abort();
        return;
      }
      if (attempt instanceof Error) throw attempt;
      yield* attempt;
    },
  };
  await runLiveConnection('t1', api, abort.signal, { state: (s) => states.push(s), message: (m) => messages.push(m.t), error: (e) => errors.push(e) }, async (ms) => {
    waits.push(ms);
  });
  return { states, messages, errors, waits, calls };
}

const failure = (status: number, message = '') => new ErroDoServidor(message, status);

describe('runLiveConnection', () => {
  it('waits 2, 4, 8, 10 and 10 s between failed attempts', async () => {
    const { waits, states } = await loop([failure(500), failure(500), failure(500), failure(500), failure(500)]);
    expect(waits).toEqual([2_000, 4_000, 8_000, 10_000, 10_000]);
    expect(states.slice(0, 3)).toEqual(['a-ligar', 'a-religar', 'a-religar']);
    expect([1, 2, 3, 4, 5, 9].map(retryDelayMs)).toEqual([2_000, 4_000, 8_000, 10_000, 10_000, 10_000]);
  });

  it('starts the waits again once a message arrives, and tries again after the stream ends', async () => {
    const frame = { t: 'frame', jpeg: 'x' };
    const { waits, states, messages } = await loop([failure(500), failure(500), [frame], [frame]]);
    expect(waits).toEqual([2_000, 4_000, 2_000, 2_000]);
    expect(states).toContain('ligado');
    expect(messages).toEqual(['frame', 'frame']);
  });

  it('ends for good with the message "fim"', async () => {
    const { states, calls, waits } = await loop([[{ t: 'estado', estado: {} }, { t: 'fim' }], []]);
    expect(states.at(-1)).toBe('terminado');
    expect(calls).toBe(1);
    expect(waits).toEqual([]);
  });

  it.each([
    [401, 'Sessão inválida.', 'Sessão inválida.'],
    [403, '', 'Sem acesso a este browser.'],
    [404, 'Tarefa não encontrada.', 'Tarefa não encontrada.'],
    [409, 'Outro espectador assumiu.', null],
  ])('ends on HTTP %i, telling the user %j', async (status, message, shown) => {
    const { states, errors, calls } = await loop([failure(status, message), []]);
    expect(states).toEqual(['a-ligar', 'terminado']);
    expect(calls).toBe(1);
    expect(errors.at(-1) ?? null).toBe(shown);
  });

  it('goes on after HTTP 503 and 429, telling the user only of the second', async () => {
    const { states, errors } = await loop([failure(503, 'Em manutenção.'), failure(429, ''), failure(429, 'Tens 3 janelas abertas.')]);
    expect(states.slice(0, 3)).toEqual(['a-ligar', 'indisponivel', 'a-religar']);
    expect(errors).toEqual(['Demasiadas janelas abertas.', 'Tens 3 janelas abertas.']);
  });
});
