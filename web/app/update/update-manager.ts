import { Channel, insideDesktop } from '../bridge';
import { updaterNative } from '../native';
import { clientHeaderName } from '../bearer-request';
import { clientHeaderValue } from '../desktop/client-header';

// The one update manager of the process: checks the feed, downloads and installs, and tells its
// views about every change. At most one check or install runs; a second request shares it.

export type UpdateState =
  | { fase: 'inativa' }
  | { fase: 'a-verificar'; silenciosa: boolean }
  | { fase: 'em-dia'; versaoAtual: string }
  | { fase: 'disponivel'; versao: string; notas?: string }
  | { fase: 'a-descarregar'; versao: string; recebido: number; total?: number }
  | { fase: 'a-instalar'; versao: string }
  | { fase: 'pronta'; versao: string }
  | { fase: 'erro'; mensagem: string };

export type DownloadEvent =
  | { event: 'Started'; data?: { contentLength?: number | null } }
  | { event: 'Progress'; data?: { chunkLength?: number } }
  | { event: 'Finished'; data?: unknown };

export interface FoundUpdate {
  version: string;
  currentVersion: string;
  date?: string | null;
  body?: string | null;
  downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void>;
}

export interface UpdaterBridge {
  ativo(): boolean;
  procurar(): Promise<FoundUpdate | null>;
  reiniciar(): Promise<void>;
}

export interface UpdateManager {
  ativo(): boolean;
  estado(): UpdateState;
  subscrever(listener: () => void): () => void;
  verificar(options?: { silenciosa?: boolean }): Promise<UpdateState>;
  instalar(): Promise<UpdateState>;
  consultarEInstalar(): Promise<UpdateState>;
  reiniciar(): Promise<void>;
}

export const signatureFailedText = 'A atualização não passou a verificação de assinatura e não foi instalada.';
export const checkFailedText = 'Não foi possível procurar atualizações. Verifica a ligação e tenta novamente.';
export const installFailedText = 'Não foi possível instalar a atualização. Tenta novamente mais tarde.';
export const restartFailedText = 'Não foi possível reiniciar. Fecha e volta a abrir o VeboChat.';

const checkTimeoutMs = 30_000;

export const updaterBridge: UpdaterBridge = {
  ativo: insideDesktop,
  async procurar() {
    const found = await updaterNative.check(checkTimeoutMs, [[clientHeaderName, clientHeaderValue]]);
    if (!found) return null;
    return {
      version: found.version,
      currentVersion: found.currentVersion,
      date: found.date,
      body: found.body,
      async downloadAndInstall(onEvent) {
        const channel = new Channel<DownloadEvent>(onEvent);
        try {
          await updaterNative.downloadAndInstall(found.rid, channel);
        } finally {
          channel.close();
        }
      },
    };
  },
  async reiniciar() {
    await updaterNative.restart();
  },
};

export const feedMissingText = 'Não foi possível procurar atualizações: o servidor de atualizações não tem a lista de versões (erro 404).';
export const feedInvalidText = 'Não foi possível procurar atualizações: a lista de versões do servidor de atualizações é inválida.';
export const feedStatusText = (status: string) =>
  `Não foi possível procurar atualizações: o servidor de atualizações respondeu com o erro ${status}. Tenta novamente mais tarde.`;

// A check that reached the feed and got an error status or a feed it cannot use is no fault of
// the connection: only a request that failed on the way blames it.
function checkErrorText(text: string): string {
  const status = /answered with status (\d+)/.exec(text)?.[1];
  if (status === '404') return feedMissingText;
  if (status) return feedStatusText(status);
  if (/request to .* failed:/.test(text)) return checkFailedText;
  if (/the update feed/.test(text)) return feedInvalidText;
  return checkFailedText;
}

export function updateErrorText(failure: unknown, kind: 'verificar' | 'instalar'): string {
  const text = failure instanceof Error ? failure.message : typeof failure === 'string' ? failure : '';
  if (/signature|minisign/i.test(text)) return signatureFailedText;
  return kind === 'verificar' ? checkErrorText(text) : installFailedText;
}

type Progress = { versao: string; recebido: number; total?: number };

// Whole percent of a known total, never above 100; null while the total is unknown.
export function downloadPercent(state: Progress): number | null {
  return state.total ? Math.min(100, Math.floor((state.recebido / state.total) * 100)) : null;
}

export function downloadProgressText(state: Progress): string {
  const base = `A descarregar a versão ${state.versao}…`;
  const percent = downloadPercent(state);
  return percent === null ? base : `${base} ${percent} %`;
}

// "Windows" for the update texts: a case-sensitive "Win" in the platform string.
export function onWindows(): boolean {
  return typeof navigator !== 'undefined' && navigator.platform.includes('Win');
}

export function createUpdateManager(version: string, bridge: UpdaterBridge = updaterBridge): UpdateManager {
  let state: UpdateState = { fase: 'inativa' };
  let found: FoundUpdate | null = null;
  let running: Promise<UpdateState> | null = null;
  const listeners = new Set<() => void>();

  const set = (next: UpdateState): UpdateState => {
    state = next;
    for (const listener of [...listeners]) listener();
    return state;
  };

  // The one slot: a request while an operation runs gets that operation's outcome.
  const inSlot = (operation: () => Promise<UpdateState>): Promise<UpdateState> => {
    if (running) return running;
    const current = operation().finally(() => {
      if (running === current) running = null;
    });
    running = current;
    return current;
  };

  const verificar = ({ silenciosa = false }: { silenciosa?: boolean } = {}): Promise<UpdateState> => {
    if (running) return running;
    if (!bridge.ativo() || state.fase === 'pronta') return Promise.resolve(state);
    return inSlot(async () => {
      const before = state;
      set({ fase: 'a-verificar', silenciosa });
      let answer: FoundUpdate | null;
      try {
        answer = await bridge.procurar();
      } catch (failure) {
        return set(silenciosa ? before : { fase: 'erro', mensagem: updateErrorText(failure, 'verificar') });
      }
      found = answer;
      if (answer) {
        const notas = answer.body ? { notas: answer.body } : {};
        return set({ fase: 'disponivel', versao: answer.version, ...notas });
      }
      return set(silenciosa ? before : { fase: 'em-dia', versaoAtual: version });
    });
  };

  const instalar = (): Promise<UpdateState> =>
    inSlot(async () => {
      const update = found;
      if (!update) return state;
      const versao = update.version;
      let recebido = 0;
      let total: number | undefined;
      let settled = false;
      set({ fase: 'a-descarregar', versao, recebido: 0 });
      try {
        await update.downloadAndInstall((event) => {
          // Events that arrive after the outcome would undo it.
          if (settled) return;
          if (event.event === 'Started') total = event.data?.contentLength ?? undefined;
          else if (event.event === 'Progress') recebido += event.data?.chunkLength ?? 0;
          if (event.event === 'Finished') set({ fase: 'a-instalar', versao });
          else set({ fase: 'a-descarregar', versao, recebido, ...(total ? { total } : {}) });
        });
      } catch (failure) {
        settled = true;
        return set({ fase: 'erro', mensagem: updateErrorText(failure, 'instalar') });
      }
      settled = true;
      found = null;
      return set({ fase: 'pronta', versao });
    });

  return {
    ativo: () => bridge.ativo(),
    estado: () => state,
    subscrever(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    verificar,
    instalar,
    async consultarEInstalar() {
      const checked = await verificar({ silenciosa: false });
      return checked.fase === 'disponivel' ? instalar() : checked;
    },
    async reiniciar() {
      try {
        await bridge.reiniciar();
      } catch {
        set({ fase: 'erro', mensagem: restartFailedText });
      }
    },
  };
}

let shared: UpdateManager | null = null;

// The manager of the process, made on the first call with that call's version.
export function updateManager(version: string): UpdateManager {
  shared ??= createUpdateManager(version);
  return shared;
}
