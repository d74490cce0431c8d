// A failed service request, with a message ready to show to the user.
export class ErroDoServidor extends Error {
  readonly status: number;
  readonly code?: string;
  readonly retryAfter?: number;

  constructor(message: string, status: number, code?: string, retryAfter?: number) {
    super(message);
    this.name = 'ErroDoServidor';
    this.status = status;
    if (code !== undefined) this.code = code;
    if (retryAfter !== undefined) this.retryAfter = retryAfter;
  }
}

// Texts for the service's error codes that arrive without a message of their own.
export const serverErrorMessages: Record<string, string> = {
  plan_concurrency:
    'Já estão a ser geradas todas as respostas que o teu plano permite ao mesmo tempo. Espera que uma termine e tenta de novo.',
  export_too_large: 'Esta conversa é demasiado longa para PDF. Exporta-a em Markdown ou JSON.',
  rate_limited: 'Demasiados pedidos seguidos. Espera um pouco e tenta de novo.',
};

const noAnswerText = 'O servidor não respondeu. Tenta de novo.';

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export function errorCodeOf(body: unknown): string | undefined {
  if (!isRecord(body)) return undefined;
  if (typeof body.code === 'string') return body.code;
  if (isRecord(body.error) && typeof body.error.code === 'string') return body.error.code;
  return undefined;
}

export function errorMessageOf(body: unknown, status: number): string {
  let text = '';
  if (isRecord(body)) {
    if (typeof body.error === 'string') text = body.error;
    else if (isRecord(body.error) && typeof body.error.message === 'string') text = body.error.message;
  }
  if (text.trim() !== '') return text;
  const code = errorCodeOf(body);
  if (code !== undefined && Object.hasOwn(serverErrorMessages, code)) return serverErrorMessages[code];
  if (status >= 500 || !isRecord(body)) return noAnswerText;
  if (status === 429) return serverErrorMessages.rate_limited;
  return `HTTP ${status}`;
}

function retryAfterOf(response: Response): number | undefined {
  const header = response.headers.get('retry-after');
  if (header === null) return undefined;
  const text = header.trim();
  // Seconds as a decimal number; an HTTP date or a negative wait means none.
  if (text === '') return 0;
  return /^\+?(\d+\.?\d*|\.\d+)$/.test(text) ? Number(text) : undefined;
}

export async function toServerError(response: Response): Promise<ErroDoServidor> {
  let body: unknown = null;
  try {
    body = await response.json();
  } catch {
    body = null;
  }
  return new ErroDoServidor(errorMessageOf(body, response.status), response.status, errorCodeOf(body), retryAfterOf(response));
}

// A request that got no answer: the network failed (fetch rejects with a "TypeError") or it ran
// out of time (a "TimeoutError"). Anything else means the service answered, or the program erred.
export function failedOnTheWay(error: unknown): boolean {
  const name = (error as { name?: unknown } | null)?.name;
  return name === 'TypeError' || name === 'TimeoutError';
}

// The text for a request that threw: `connectionText` when it got no answer, the service's own
// message when it answered with an error, else `otherwise`.
export function requestFailureText(error: unknown, connectionText: string, otherwise: string): string {
  if (failedOnTheWay(error)) return connectionText;
  if (error instanceof ErroDoServidor && error.message.trim() !== '') return error.message;
  return otherwise;
}

export function sendErrorText(error: unknown): string {
  if (error instanceof TypeError) return 'Sem ligação ao servidor. Verifica a internet e tenta de novo.';
  if (error instanceof Error && error.message.trim() !== '') return error.message;
  return 'Não foi possível enviar. Tenta de novo.';
}
