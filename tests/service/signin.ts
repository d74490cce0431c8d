// Sign-in through the system browser: the start pages, the one-time code that
// comes back through the morquelta: link, its exchange for a device credential,
// the account record, the web handoff and the device sign-out.
import { createHash } from 'node:crypto';
import {
  HttpError,
  escapeHtml,
  requiredString,
  sendEmpty,
  sendHtml,
  sendJson,
} from './http.ts';
import { jsonBody, type Ctx, type Route } from './context.ts';
import { digest43, findOrCreateUser, issueToken, nextNumber, userView, type Store } from './store.ts';

export const TEST_EMAIL = 'teste@vebochat.test';
export const TEST_NAME = 'Teste Vebo';
// A second account, for signing out and in as someone else on the same computer.
export const SECOND_TEST_EMAIL = 'outra@vebochat.test';
export const SECOND_TEST_NAME = 'Outra Vebo';

const PROVIDERS: Record<string, string> = {
  google: 'Google',
  'microsoft-entra-id': 'Microsoft',
  apple: 'Apple',
  github: 'GitHub',
};

// Lifetimes run on the real clock even when stored times are fixed.
const CODE_LIFETIME_MS = 5 * 60 * 1000;
const HANDOFF_LIFETIME_MS = 60 * 1000;
const PKCE_VALUE = /^[A-Za-z0-9_-]{43}$/;

interface PendingRequest {
  state: string;
  challenge: string;
}

// The start pages carry client=desktop, a state and a challenge; anything else
// is not a request this service can finish.
function pendingFrom(query: URLSearchParams): PendingRequest | null {
  const state = query.get('state') ?? '';
  const challenge = query.get('challenge') ?? '';
  if (query.get('client') !== 'desktop' || !PKCE_VALUE.test(state) || !PKCE_VALUE.test(challenge)) return null;
  return { state, challenge };
}

// /login and /register carry the e-mail start path in `from`.
function pendingFromPath(from: string | null): PendingRequest | null {
  if (!from || !from.startsWith('/mobile-auth?')) return null;
  return pendingFrom(new URL(from, 'http://service.invalid').searchParams);
}

function page(title: string, body: string): string {
  return `<!doctype html>
<html lang="pt-PT"><head><meta charset="utf-8"><title>${escapeHtml(title)}</title>
<style>body{font-family:sans-serif;max-width:28rem;margin:4rem auto;padding:0 1rem}label{display:block;margin:.75rem 0 .25rem}input{width:100%;padding:.4rem}button{margin-top:1rem;padding:.5rem 1rem}</style>
</head><body><h1>${escapeHtml(title)}</h1>${body}</body></html>`;
}

function signInForm(ctx: Ctx, pending: PendingRequest | null, heading: string): void {
  if (!pending) {
    sendHtml(ctx.res, 400, page('Pedido inválido', '<p>Pedido de autorização inválido. Recomeça o login na app.</p>'));
    return;
  }
  const form = `<form method="post" action="/mobile-auth">
<input type="hidden" name="client" value="desktop">
<input type="hidden" name="state" value="${escapeHtml(pending.state)}">
<input type="hidden" name="challenge" value="${escapeHtml(pending.challenge)}">
<label for="email">Email</label><input id="email" name="email" type="email" value="${TEST_EMAIL}" list="contas" required>
<datalist id="contas"><option value="${TEST_EMAIL}">${TEST_NAME}</option><option value="${SECOND_TEST_EMAIL}">${SECOND_TEST_NAME}</option></datalist>
<label for="name">Nome</label><input id="name" name="name" type="text" value="${TEST_NAME}">
<button type="submit" id="entrar">Entrar e voltar à app</button>
</form>`;
  sendHtml(ctx.res, 200, page(heading, form));
}

function callbackLink(state: string, code: string): string {
  return `morquelta://auth?${new URLSearchParams({ state, code }).toString()}`;
}

// Codes are 86 characters: inside the 50 to 4,000 that the client accepts.
function newAuthCode(store: Store): string {
  const n = nextNumber(store, 'auth-code');
  return digest43(`auth-code:${n}`) + digest43(`auth-code-tail:${n}`);
}

function finishSignIn(ctx: Ctx): void {
  const form = new URLSearchParams(ctx.rawBody.toString('utf8'));
  const pending = pendingFrom(form);
  const email = (form.get('email') ?? '').trim();
  if (!pending || !/^[^\s@]+@[^\s@]+$/.test(email)) {
    sendHtml(ctx.res, 400, page('Pedido inválido', '<p>Pedido de autorização inválido. Recomeça o login na app.</p>'));
    return;
  }
  const { store } = ctx.svc;
  const name = (form.get('name') ?? '').trim() || null;
  const user = findOrCreateUser(store, email, name);
  const code = newAuthCode(store);
  store.authCodes.set(code, { ...pending, userId: user.id, expiresAt: Date.now() + CODE_LIFETIME_MS });
  const link = callbackLink(pending.state, code);
  sendHtml(
    ctx.res,
    303,
    page('A voltar à app', `<p>Se a app não abrir, <a id="ligacao" href="${escapeHtml(link)}">abre a ligação</a> ou copia-a para a app.</p>`),
    { location: link },
  );
}

function exchange(ctx: Ctx): void {
  const body = jsonBody(ctx);
  const code = requiredString(body, 'code');
  const verifier = requiredString(body, 'verifier');
  const state = requiredString(body, 'state');
  const { store } = ctx.svc;
  const pending = store.authCodes.get(code);
  // A code serves once, whatever the outcome.
  store.authCodes.delete(code);
  const challenge = createHash('sha256').update(verifier, 'utf8').digest('base64url');
  if (!pending || pending.expiresAt <= Date.now() || pending.state !== state || pending.challenge !== challenge) {
    throw new HttpError(400, 'Esta autorização expirou ou já foi usada.', 'invalid_grant');
  }
  sendJson(ctx.res, 200, { token: issueToken(store, pending.userId) });
}

function me(ctx: Ctx): void {
  sendJson(ctx.res, 200, { user: userView(ctx.user), visionEnabled: true, hasPassword: true, emailVerified: true });
}

function handoff(ctx: Ctx): void {
  const { store } = ctx.svc;
  const code = digest43(`handoff:${nextNumber(store, 'handoff')}`);
  store.handoffCodes.set(code, { userId: ctx.user.id, expiresAt: Date.now() + HANDOFF_LIFETIME_MS });
  sendJson(ctx.res, 200, { code });
}

// The web page that a handoff opens: signed in when the code is good, pointing
// at the wanted path of this site (never at another site).
function desktopOpen(ctx: Ctx): void {
  const { store } = ctx.svc;
  const code = ctx.url.searchParams.get('code') ?? '';
  const to = ctx.url.searchParams.get('to') ?? '/';
  const entry = store.handoffCodes.get(code);
  store.handoffCodes.delete(code);
  const user = entry && entry.expiresAt > Date.now() ? store.users.get(entry.userId) : undefined;
  if (!user || !to.startsWith('/') || to.startsWith('//')) {
    sendHtml(ctx.res, 400, page('Ligação inválida', '<p>Esta ligação expirou ou já foi usada.</p>'));
    return;
  }
  sendHtml(
    ctx.res,
    200,
    page('Sessão aberta', `<p id="conta">${escapeHtml(user.email)}</p><p><a id="destino" href="${escapeHtml(to)}">${escapeHtml(to)}</a></p>`),
  );
}

function signOutDevice(ctx: Ctx): void {
  if (ctx.token) ctx.svc.store.tokens.delete(ctx.token);
  sendEmpty(ctx.res);
}

export const signInRoutes: Route[] = [
  { method: 'GET', path: /^\/api\/auth\/providers$/, auth: false, run: (ctx) => sendJson(ctx.res, 200, providerList()) },
  { method: 'GET', path: /^\/mobile-auth$/, auth: false, run: (ctx) => signInForm(ctx, pendingFrom(ctx.url.searchParams), 'Entrar no VeboChat') },
  {
    method: 'GET',
    path: /^\/api\/app-auth\/([^/]+)$/,
    auth: false,
    run: (ctx) => {
      const label = PROVIDERS[ctx.params[0]];
      if (!label) throw new HttpError(404, 'Fornecedor desconhecido.');
      signInForm(ctx, pendingFrom(ctx.url.searchParams), `Continuar com ${label}`);
    },
  },
  { method: 'GET', path: /^\/login$/, auth: false, run: (ctx) => signInForm(ctx, pendingFromPath(ctx.url.searchParams.get('from')), 'Entrar com passkey') },
  { method: 'GET', path: /^\/register$/, auth: false, run: (ctx) => signInForm(ctx, pendingFromPath(ctx.url.searchParams.get('from')), 'Criar conta') },
  { method: 'POST', path: /^\/mobile-auth$/, auth: false, run: finishSignIn },
  { method: 'POST', path: /^\/api\/auth\/mobile-exchange$/, auth: false, run: exchange },
  { method: 'GET', path: /^\/api\/me$/, auth: true, run: me },
  { method: 'POST', path: /^\/api\/auth\/handoff$/, auth: true, run: handoff },
  { method: 'GET', path: /^\/desktop-open$/, auth: false, run: desktopOpen },
  { method: 'DELETE', path: /^\/api\/auth\/device\/current$/, auth: true, run: signOutDevice },
];

function providerList(): Record<string, { label: string }> {
  return Object.fromEntries(Object.entries(PROVIDERS).map(([id, label]) => [id, { label }]));
}
