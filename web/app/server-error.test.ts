import { describe, expect, it } from 'vitest';
import { ErroDoServidor, requestFailureText, sendErrorText, serverErrorMessages, toServerError } from './server-error';

function response(status: number, body: string | null, headers: Record<string, string> = {}): Response {
  return new Response(body, { status, headers });
}

describe('toServerError', () => {
  const cases: [string, Response, { message: string; code?: string }][] = [
    ['502 with an HTML body', response(502, '<html>Bad gateway</html>'), { message: 'O servidor não respondeu. Tenta de novo.' }],
    ['429 with the rate_limited code', response(429, '{"code":"rate_limited"}'), { message: serverErrorMessages.rate_limited, code: 'rate_limited' }],
    ['429 with an empty object', response(429, '{}'), { message: serverErrorMessages.rate_limited }],
    ['400 with only a nested code', response(400, '{"error":{"code":"x"}}'), { message: 'HTTP 400', code: 'x' }],
    ['a blank message does not count', response(400, '{"error":"  ","code":"export_too_large"}'), { message: serverErrorMessages.export_too_large, code: 'export_too_large' }],
    ['the service message wins over the table', response(429, '{"error":"Calma aí.","code":"rate_limited"}'), { message: 'Calma aí.', code: 'rate_limited' }],
    ['a nested message, kept untrimmed', response(403, '{"error":{"message":" Sem acesso ","code":"forbidden"}}'), { message: ' Sem acesso ', code: 'forbidden' }],
    ['404 with no body', response(404, null), { message: 'O servidor não respondeu. Tenta de novo.' }],
    ['404 with an object body', response(404, '{"detail":"?"}'), { message: 'HTTP 404' }],
    ['a code without a row falls back to the status', response(503, '{"code":"warming_up"}'), { message: 'O servidor não respondeu. Tenta de novo.', code: 'warming_up' }],
  ];

  it.each(cases)('%s', async (_name, res, expected) => {
    const error = await toServerError(res);
    expect(error).toBeInstanceOf(ErroDoServidor);
    expect(error.name).toBe('ErroDoServidor');
    expect(error.status).toBe(res.status);
    expect(error.message).toBe(expected.message);
    expect(error.code).toBe(expected.code);
  });

  it.each([
    ['12', 12],
    ['1.5', 1.5],
    ['', 0],
    ['-3', undefined],
    ['Wed, 21 Oct 2015 07:28:00 GMT', undefined],
  ])('reads retry-after %j as %j seconds', async (header, seconds) => {
    const error = await toServerError(response(503, '{}', { 'retry-after': header }));
    expect(error.retryAfter).toBe(seconds);
  });

  it('has no wait without the header', async () => {
    expect((await toServerError(response(503, '{}'))).retryAfter).toBeUndefined();
  });
});

describe('sendErrorText', () => {
  it.each([
    ['a network failure', new TypeError('Failed to fetch'), 'Sem ligação ao servidor. Verifica a internet e tenta de novo.'],
    ['a service error', new ErroDoServidor('Demasiados pedidos.', 429), 'Demasiados pedidos.'],
    ['an error whose message is blank', new Error('  '), 'Não foi possível enviar. Tenta de novo.'],
    ['a thrown text', 'oops', 'Não foi possível enviar. Tenta de novo.'],
  ])('%s', (_name, error, text) => {
    expect(sendErrorText(error)).toBe(text);
  });
});

describe('requestFailureText', () => {
  // Only a request that got no answer blames the connection.
  it.each([
    ['a network failure', new TypeError('Failed to fetch'), 'Sem ligação.'],
    ['a time-out', new DOMException('O pedido demorou demasiado.', 'TimeoutError'), 'Sem ligação.'],
    ['an error the service answered', new ErroDoServidor('Serviço em manutenção.', 503), 'Serviço em manutenção.'],
    ['a service error without a message', new ErroDoServidor(' ', 500), 'Não foi possível.'],
    ['a cancelled request', new DOMException('cancelado', 'AbortError'), 'Não foi possível.'],
    ['any other error', new Error('boom'), 'Não foi possível.'],
  ])('%s', (_name, error, text) => {
    expect(requestFailureText(error, 'Sem ligação.', 'Não foi possível.')).toBe(text);
  });
});
