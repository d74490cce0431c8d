import { ApiTransport } from '../api-transport';
import { bearerRequest } from '../bearer-request';
import { clientHeaderValue } from './client-header';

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
    const credential = { token: this.token, client: clientHeaderValue, onUnauthorized: this.onUnauthorized };
    const response = await bearerRequest(this.baseUrl + path, credential, init);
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
