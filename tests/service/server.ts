// The stand-in service: routing, CORS for the app's page, credential checks,
// the request log and the failures that tests ask for.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { HttpError, JSON_LIMIT, UPLOAD_LIMIT, bearerToken, readBody, sendJson, type JsonObject } from './http.ts';
import { newService, type Ctx, type Route, type Service, type ServiceOptions } from './context.ts';
import { userOfToken } from './store.ts';
import { signInRoutes } from './signin.ts';
import { modelRoutes } from './models.ts';
import { conversationRoutes } from './conversations.ts';
import { chatRoutes, cancelGenerations } from './chat.ts';
import { fileRoutes } from './files.ts';
import { updateRoutes } from './updates.ts';
import { codeTurnRoutes } from './code-turn.ts';
import { codeSessionRoutes } from './code-sessions.ts';
import { workRoutes } from './work.ts';
import { workTaskRoutes } from './work-tasks.ts';
import { workFileRoutes } from './work-files.ts';
import { workAuditRoutes } from './work-audit.ts';
import { workResultExportRoutes } from './work-result-export.ts';
import { workLiveRoutes } from './work-live.ts';
import { scheduleRoutes } from './schedules.ts';
import { interfaceRoutes } from './interface.ts';
import { voiceRoutes } from './voice.ts';
import { settingsRoutes } from './settings.ts';
import { pageRoutes } from './pages.ts';
import { connectorRoutes } from './connectors.ts';
import { replyActionRoutes } from './reply-actions.ts';
import { heavyIconRoutes } from './heavy-favicons.ts';
import { bulkChatRoutes } from './bulk-chat.ts';
import { hostileDownloadRoutes } from './hostile-downloads.ts';
import { bulkAnswerRoutes } from './bulk-answers.ts';
import { controlRoutes, heldFor, injectedFailure, isControlPath, record, requireJsonPost } from './controls.ts';

export const APP_ORIGIN = 'vebochat://localhost';

// Bodies that carry files: an upload, a dictated clip.
const UPLOAD_PATHS = new Set(['/api/files/upload', '/api/voice/stt']);

const ROUTES: Route[] = [
  // Before the routes whose answers they replace, for the accounts a test names.
  ...bulkAnswerRoutes,
  ...signInRoutes,
  ...modelRoutes,
  ...chatRoutes,
  ...conversationRoutes,
  ...fileRoutes,
  ...updateRoutes,
  ...codeTurnRoutes,
  ...codeSessionRoutes,
  ...workRoutes,
  ...workTaskRoutes,
  ...workFileRoutes,
  ...workAuditRoutes,
  ...workResultExportRoutes,
  ...workLiveRoutes,
  ...scheduleRoutes,
  ...interfaceRoutes,
  ...voiceRoutes,
  ...settingsRoutes,
  ...pageRoutes,
  ...connectorRoutes,
  ...replyActionRoutes,
  ...heavyIconRoutes,
  ...bulkChatRoutes,
  ...hostileDownloadRoutes,
  ...controlRoutes,
];

const ALLOWED_HEADERS = [
  'authorization',
  'content-type',
  'x-vebo-client',
  'accept',
  'accept-language',
  'content-language',
  'cache-control',
  'pragma',
  'last-event-id',
];
const EXPOSED_HEADERS = ['x-conversation-id', 'x-message-id', 'content-disposition', 'retry-after', 'x-audio-format', 'x-sample-rate'];

// Sets the CORS headers for an allowed page origin; answers a preflight itself.
function cors(svc: Service, req: IncomingMessage, res: ServerResponse): boolean {
  const origin = req.headers.origin;
  const preflight = req.method === 'OPTIONS' && req.headers['access-control-request-method'] !== undefined;
  if (!origin || !svc.options.allowedOrigins.includes(origin)) {
    if (preflight) {
      res.writeHead(403);
      res.end();
    }
    return preflight;
  }
  res.setHeader('access-control-allow-origin', origin);
  res.setHeader('vary', 'Origin');
  res.setHeader('access-control-expose-headers', EXPOSED_HEADERS.join(', '));
  if (!preflight) return false;
  res.writeHead(204, {
    'access-control-allow-methods': 'GET, POST, PATCH, PUT, DELETE',
    'access-control-allow-headers': ALLOWED_HEADERS.join(', '),
    'access-control-max-age': '600',
  });
  res.end();
  return true;
}

function findRoute(method: string, pathname: string, takes: (route: Route) => boolean): { route: Route; params: string[] } | 'wrong-method' | null {
  let pathKnown = false;
  for (const route of ROUTES) {
    const match = route.path.exec(pathname);
    if (!match || !takes(route)) continue;
    if (route.method !== method) {
      pathKnown = true;
      continue;
    }
    const params = match.slice(1).map((p) => {
      try {
        return decodeURIComponent(p);
      } catch {
        throw new HttpError(400, 'Caminho inválido.');
      }
    });
    return { route, params };
  }
  return pathKnown ? 'wrong-method' : null;
}

async function handle(svc: Service, req: IncomingMessage, res: ServerResponse): Promise<void> {
  const url = new URL(req.url ?? '/', 'http://service.invalid');
  const method = req.method ?? 'GET';
  const control = isControlPath(url.pathname);
  const rawBody = await readBody(req, UPLOAD_PATHS.has(url.pathname) ? UPLOAD_LIMIT : JSON_LIMIT);
  if (control) {
    requireJsonPost(req);
  } else {
    record(svc, req, url, rawBody);
    if (cors(svc, req, res)) return;
    const pause = heldFor(svc, method, url.pathname);
    if (pause > 0) await new Promise((done) => setTimeout(done, pause));
    const failure = injectedFailure(svc, method, url.pathname);
    if (failure) {
      sendJson(res, failure.status, failure.body, failure.headers);
      return;
    }
  }
  const token = bearerToken(req);
  const user = userOfToken(svc.store, token);
  const found = findRoute(method, url.pathname, (route) => route.takes?.(svc, user) ?? true);
  if (found === 'wrong-method') throw new HttpError(405, 'Método não permitido.');
  if (found === null) throw new HttpError(404, 'Não encontrado.');
  if (found.route.auth && !user) {
    sendJson(res, 401, { error: 'Sessão inválida ou expirada.' }, { 'www-authenticate': 'Bearer' });
    return;
  }
  const ctx: Ctx = { req, res, url, params: found.params, svc, user: user!, token, rawBody };
  await found.route.run(ctx);
}

function answerFailure(res: ServerResponse, error: unknown): void {
  if (res.headersSent) {
    res.destroy();
    return;
  }
  if (error instanceof HttpError) {
    const body: JsonObject = error.code ? { error: error.message, code: error.code } : { error: error.message };
    // After a refused body the rest of it is never read: close the connection.
    sendJson(res, error.status, body, error.status === 413 ? { connection: 'close' } : {});
    return;
  }
  console.error('[serviço de testes]', error);
  sendJson(res, 500, { error: 'Erro interno do serviço de testes.' });
}

export interface StartOptions extends Partial<ServiceOptions> {
  port?: number;
  host?: string;
}

export interface RunningService {
  url: string;
  port: number;
  svc: Service;
  close(): Promise<void>;
}

export async function startService(options: StartOptions = {}): Promise<RunningService> {
  const svc = newService({
    allowedOrigins: options.allowedOrigins ?? [APP_ORIGIN],
    feedFile: options.feedFile,
    archiveDir: options.archiveDir,
    fixedNow: options.fixedNow,
    eventDelayMs: options.eventDelayMs ?? 0,
  });
  const server = createServer((req, res) => {
    handle(svc, req, res).catch((error: unknown) => answerFailure(res, error));
  });
  const host = options.host ?? '127.0.0.1';
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 3100, host, () => resolve());
  });
  const port = (server.address() as AddressInfo).port;
  return {
    url: `http://${host}:${port}`,
    port,
    svc,
    close: () =>
      new Promise<void>((resolve) => {
        cancelGenerations(svc);
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
