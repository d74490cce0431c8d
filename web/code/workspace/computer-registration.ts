// This computer's registration with the service, so that the phone can ask it to open a coding
// session: one pass every 4 s sends the computer and its projects and answers the open requests.
import { fifoCache } from '../../app/ui/fifo-cache';
import { jsonServiceRequest, type JsonRequest } from '../service-json';

export interface ComputerIdentity {
  name: string;
  platform: string;
  clientId: string;
}

export interface ProjectEntry {
  id: string;
  path: string;
  name: string;
}

export interface OpenRequest {
  id: string;
  projectId: string;
  clientSessionId: string;
  resume: boolean;
}

// What the screen says of the registration: online, or the last failure while it retries.
export interface RegistrationStatus {
  online: boolean;
  error: string | null;
}

type OpenResult = { sessionId: string } | { error: string };

export interface RegistrationOptions {
  baseUrl: string;
  token: string;
  identity: ComputerIdentity;
  onUnauthorized?: () => void;
  fetchFn?: typeof fetch;
}

export const registrationFailedText = 'Não foi possível ligar este computador.';
export const projectGoneText = 'O projeto deixou de estar disponível neste computador.';
const completedLimit = 500;

const messageOf = (error: unknown, fallback: string) => (error instanceof Error ? error.message : fallback);

function openRequestOf(value: unknown): OpenRequest | null {
  if (!value || typeof value !== 'object') return null;
  const raw = value as Record<string, unknown>;
  if (raw.id === undefined || raw.id === null) return null;
  return { id: String(raw.id), projectId: String(raw.projectId ?? ''), clientSessionId: String(raw.clientSessionId ?? ''), resume: raw.resume === true };
}

export class ComputerRegistration {
  id: string | null = null;
  online = false;
  error: string | null = null;
  busy = false;
  // Answered requests, kept so a request the service sends again gets the same answer.
  readonly completed = fifoCache<string, OpenResult>(completedLimit);
  private readonly identity: ComputerIdentity;
  private readonly request: JsonRequest;

  constructor(options: RegistrationOptions) {
    this.identity = options.identity;
    this.request = jsonServiceRequest(options);
  }

  async poll(projects: readonly ProjectEntry[], open: (request: OpenRequest, computerId: string) => Promise<string>): Promise<void> {
    if (this.busy) return;
    this.busy = true;
    try {
      const answer = (await this.send('POST', '/api/code/computers', { ...this.identity, projects })) as { id?: unknown; requests?: unknown };
      if (answer?.id === undefined || answer.id === null) throw new Error(registrationFailedText);
      const computerId = String(answer.id);
      this.id = computerId;
      this.online = true;
      this.error = null;
      for (const request of Array.isArray(answer.requests) ? answer.requests.map(openRequestOf) : []) {
        if (!request) continue;
        let result = this.completed.get(request.id);
        if (!result) {
          result = await this.compute(request, projects, computerId, open);
          this.completed.set(request.id, result);
        }
        await this.send('PATCH', `/api/code/computers/${encodeURIComponent(computerId)}`, { requestId: request.id, ...result });
      }
    } catch (error) {
      this.online = false;
      this.error = messageOf(error, 'Sem ligação.');
    } finally {
      this.busy = false;
    }
  }

  private async compute(request: OpenRequest, projects: readonly ProjectEntry[], computerId: string, open: (request: OpenRequest, computerId: string) => Promise<string>): Promise<OpenResult> {
    if (!projects.some((project) => project.id === request.projectId)) return { error: projectGoneText };
    try {
      return { sessionId: await open(request, computerId) };
    } catch (error) {
      return { error: messageOf(error, 'Não foi possível abrir a sessão.').slice(0, 300) };
    }
  }

  private async send(method: string, path: string, body: unknown): Promise<unknown> {
    const response = await this.request(method, path, body);
    const answer = (await response.json().catch(() => null)) as { error?: unknown } | null;
    if (!response.ok) throw new Error(typeof answer?.error === 'string' ? answer.error : registrationFailedText);
    return answer;
  }
}
