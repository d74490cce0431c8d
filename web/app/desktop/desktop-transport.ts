import { ApiTransport, filePath, fileTimeoutMs } from '../api-transport';
import { bearerRequest } from '../bearer-request';
import { insideDesktop } from '../bridge';
import { toServerError } from '../server-error';
import { timeoutSignal } from '../timeout-signal';
import { clientHeaderValue } from './client-header';
import { serviceGet } from './service-get';

export const sessionExpiredText = 'sessão expirada — autoriza o dispositivo outra vez';

// The service client of the desktop: the service origin, the bearer credential and the client
// header on every request; a 401 ends the signed-in state before the caller hears of it.
export class DesktopTransport extends ApiTransport {
  override readonly origemDoAquecimento: string = 'desktop';

  constructor(
    readonly baseUrl: string,
    private token: string,
    private readonly onUnauthorized: () => void,
  ) {
    super();
  }

  setToken(token: string): void {
    this.token = token;
  }

  async request(path: string, init: RequestInit = {}, fetchFn?: typeof fetch): Promise<Response> {
    const credential = { token: this.token, client: clientHeaderValue, onUnauthorized: this.onUnauthorized };
    return this.signedIn(await bearerRequest(this.baseUrl + path, credential, init, { fetchFn }));
  }

  // A file read to show it is fetched by the native side within its bound (service-get.ts), so
  // that a body far past it never reaches the page; a whole one (to save it) as any request.
  override async file(fileId: string, signal?: AbortSignal, maxBytes?: number): Promise<Blob> {
    if (maxBytes === undefined || !insideDesktop()) return super.file(fileId, signal, maxBytes);
    const answer = await serviceGet(filePath(fileId), {
      maxBytes,
      signal: timeoutSignal(fileTimeoutMs, signal),
      signedAs: { client: clientHeaderValue },
    });
    if (answer.ok) return answer.blob;
    if (answer.response.status === 401) this.onUnauthorized();
    throw await toServerError(this.signedIn(answer.response));
  }

  // An expired credential (HTTP 401) fails the request; the page has been told already.
  private signedIn(response: Response): Response {
    if (response.status === 401) {
      response.body?.cancel().catch(() => {});
      throw new Error(sessionExpiredText);
    }
    return response;
  }

  override enderecoNoServidor(path: string): string {
    return path.startsWith('/') ? this.baseUrl + path : path;
  }
}
