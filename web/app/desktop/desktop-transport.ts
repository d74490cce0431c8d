import { ApiTransport } from '../api-transport';
import { clientHeaderName, clientHeaderValue } from './client-header';
import { bearer, mergeHeaders } from './headers';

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

  async request(path: string, init: RequestInit = {}): Promise<Response> {
    const headers = mergeHeaders({ ...bearer(this.token), [clientHeaderName]: clientHeaderValue }, init.headers);
    const response = await fetch(this.baseUrl + path, { ...init, headers });
    if (response.status === 401) {
      response.body?.cancel().catch(() => {});
      this.onUnauthorized();
      throw new Error(sessionExpiredText);
    }
    return response;
  }

  override enderecoNoServidor(path: string): string {
    return path.startsWith('/') ? this.baseUrl + path : path;
  }
}
