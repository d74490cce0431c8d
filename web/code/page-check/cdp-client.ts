// A DevTools client over a handle of the shared browser. Every client hears every message of the
// browser, so request ids are unique across clients and each settles only its own.
import type { BrowserHandle } from './shared-browser';

export type CdpListener = (method: string, params: Record<string, unknown>, sessionId: string | undefined) => void;

interface Pending {
  resolve(result: unknown): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
}

let lastRequestId = 0;

export class CdpClient {
  private readonly pendentes = new Map<number, Pending>();
  private readonly ouvintes = new Set<CdpListener>();
  private readonly aoEncerrar = new Set<() => void>();
  fechado: string | null = null;

  constructor(readonly canal: BrowserHandle) {
    canal.aoReceber((text) => this.receber(text));
    canal.aoFechar((reason) => this.encerrar(reason));
  }

  // Fails every pending request and every later one with the reason: the browser ended, or the
  // run was cancelled and stops waiting for it.
  encerrar(reason: string): void {
    if (this.fechado !== null) return;
    this.fechado = reason;
    for (const pending of this.pendentes.values()) {
      clearTimeout(pending.timer);
      pending.reject(new Error(reason));
    }
    this.pendentes.clear();
    for (const listener of [...this.aoEncerrar]) listener();
  }

  quandoEncerrar(listener: () => void): () => void {
    this.aoEncerrar.add(listener);
    return () => this.aoEncerrar.delete(listener);
  }

  private receber(text: string): void {
    let message: { id?: unknown; error?: { message?: unknown }; result?: unknown; method?: unknown; params?: unknown; sessionId?: unknown };
    try {
      message = JSON.parse(text);
    } catch {
      return;
    }
    if (!message || typeof message !== 'object') return;
    if (typeof message.id === 'number') {
      const pending = this.pendentes.get(message.id);
      if (!pending) return;
      this.pendentes.delete(message.id);
      clearTimeout(pending.timer);
      if (message.error) pending.reject(new Error(String(message.error.message)));
      else pending.resolve(message.result);
    } else if (typeof message.method === 'string') {
      const params = (message.params ?? {}) as Record<string, unknown>;
      const sessionId = typeof message.sessionId === 'string' ? message.sessionId : undefined;
      for (const listener of [...this.ouvintes]) listener(message.method, params, sessionId);
    }
  }

  pedir<T = Record<string, unknown>>(method: string, params: Record<string, unknown> = {}, sessionId?: string, timeoutMs = 20_000): Promise<T> {
    if (this.fechado !== null) return Promise.reject(new Error(this.fechado));
    const id = ++lastRequestId;
    return new Promise<T>((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pendentes.delete(id);
        reject(new Error(`o browser não respondeu a ${method} em ${Math.round(timeoutMs / 1000)} s`));
      }, timeoutMs);
      this.pendentes.set(id, { resolve: resolve as (result: unknown) => void, reject, timer });
      const message: Record<string, unknown> = { id, method, params };
      if (sessionId !== undefined) message.sessionId = sessionId;
      this.canal.enviar(JSON.stringify(message));
    });
  }

  ouvir(listener: CdpListener): () => void {
    this.ouvintes.add(listener);
    return () => this.ouvintes.delete(listener);
  }
}
