// The one read-aloud of the application: a reply's pieces synthesised one ahead of the voice,
// retried while the voice service starts or is busy, and stopped by the next reply's "Ouvir".
import type { SynthesizedSpeech } from '../../app/api-types';
import { ErroDoServidor } from '../../app/server-error';
import { AudioQueue, type AudioQueueCallbacks, type SpeechQueue } from './audio-queue';
import { speechPieces } from './sentence-chunker';

export type Fase = 'parado' | 'a-carregar' | 'a-preparar' | 'a-tocar';

export interface ReadAloudState {
  id: string | null;
  fase: Fase;
  erro: { id: string; mensagem: string } | null;
}

// The service client's voice group, as far as read-aloud uses it.
export interface Synthesizer {
  synthesize(text: string, options?: { signal?: AbortSignal }): Promise<SynthesizedSpeech>;
}

export interface ReadAloudDependencies {
  makeQueue(callbacks: AudioQueueCallbacks): SpeechQueue;
  // Resolves after `ms`, or at once when the signal fires.
  sleep(ms: number, signal: AbortSignal): Promise<void>;
  now(): number;
}

export const textoVazio = 'Esta resposta não tem texto para ouvir.';
export const vozIndisponivel = 'A voz não está disponível agora. Tenta daqui a pouco.';
export const falhaGenerica = 'Não foi possível ouvir a resposta. Tenta de novo.';

const LATE_AUDIO_MS = 4_000;
const WARMING_UP_LIMIT_MS = 300_000;

interface Run {
  id: string;
  abort: AbortController;
  queue: SpeechQueue;
  acordar: (() => void) | null;
}

function abortableSleep(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((done) => {
    const timer = setTimeout(finish, ms);
    signal.addEventListener('abort', finish, { once: true });
    function finish() {
      clearTimeout(timer);
      signal.removeEventListener('abort', finish);
      done();
    }
  });
}

const platform: ReadAloudDependencies = {
  makeQueue: (callbacks) => new AudioQueue(callbacks),
  sleep: abortableSleep,
  now: () => Date.now(),
};

const clampSeconds = (seconds: number | undefined, fallback: number) =>
  Math.min(30, Math.max(2, seconds ?? fallback)) * 1000;

const isWarmingUp = (failure: unknown) =>
  failure instanceof ErroDoServidor && failure.status === 503 && failure.code === 'warming_up';

// How long to wait before another attempt at a piece, or null for no more attempts.
export function retryWait(failure: unknown, attempt: number, elapsedMs: number): number | null {
  if (isWarmingUp(failure)) {
    return elapsedMs < WARMING_UP_LIMIT_MS ? clampSeconds((failure as ErroDoServidor).retryAfter, 20) : null;
  }
  if (failure instanceof ErroDoServidor && (failure.status === 504 || failure.status === 429)) {
    return attempt < 2 ? clampSeconds(failure.retryAfter, 5) : null;
  }
  if (failure instanceof TypeError) return attempt === 0 ? 2_000 : null;
  return null;
}

export function failureText(failure: unknown): string {
  if (failure instanceof ErroDoServidor) {
    if (failure.status === 403) return failure.message;
    if (failure.code === 'warming_up' || failure.status >= 500) return vozIndisponivel;
  }
  return falhaGenerica;
}

export class ReadAloudController {
  private state: ReadAloudState = { id: null, fase: 'parado', erro: null };
  private run: Run | null = null;
  private readonly listeners = new Set<() => void>();

  constructor(private readonly deps: ReadAloudDependencies = platform) {}

  subscrever = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  ler = (): ReadAloudState => this.state;

  tocar(id: string, texto: string, voice: Synthesizer): void {
    this.parar();
    // Only the first piece is cut before its request goes out; the rest are cut one at a time,
    // each when the voice is ready for it, so a long reply starts as soon as a short one.
    const rest = speechPieces(texto);
    const first = rest.next();
    if (first.done) {
      this.set({ erro: { id, mensagem: textoVazio } });
      return;
    }
    const pieces = (function* () {
      yield first.value;
      yield* rest;
    })();
    const run: Run = { id, abort: new AbortController(), queue: null as unknown as SpeechQueue, acordar: null };
    const current = () => this.run === run;
    run.queue = this.deps.makeQueue({
      onFirstAudio: () => current() && this.set({ fase: 'a-tocar' }),
      onSentenceStart: () => current() && run.acordar?.(),
      onDrained: () => current() && this.parar(),
      onSilent: () => {
        if (!current()) return;
        this.set({ erro: { id, mensagem: falhaGenerica } });
        this.parar();
      },
    });
    this.run = run;
    this.set({ id, fase: 'a-carregar', erro: null });
    void this.synthesiseAll(run, pieces, voice);
  }

  parar(): void {
    const run = this.run;
    if (!run) return;
    this.run = null;
    run.abort.abort();
    run.acordar?.();
    run.queue.close();
    this.set({ id: null, fase: 'parado' });
  }

  esquecerErro(id: string): void {
    if (this.state.erro?.id === id) this.set({ erro: null });
  }

  private set(change: Partial<ReadAloudState>): void {
    this.state = { ...this.state, ...change };
    for (const listener of [...this.listeners]) listener();
  }

  private async synthesiseAll(run: Run, pieces: Iterable<string>, voice: Synthesizer): Promise<void> {
    const { signal } = run.abort;
    const late = setTimeout(() => {
      if (this.run === run && this.state.fase === 'a-carregar') this.set({ fase: 'a-preparar' });
    }, LATE_AUDIO_MS);
    try {
      for (const piece of pieces) {
        await this.turn(run);
        if (signal.aborted) return;
        const speech = await this.synthesise(run, piece, voice);
        if (signal.aborted) return;
        await run.queue.enqueue(speech.audio, piece);
      }
      if (!signal.aborted) run.queue.finish();
    } catch (failure) {
      if (signal.aborted || this.run !== run) return;
      this.set({ erro: { id: run.id, mensagem: failureText(failure) } });
      // What already arrived plays out; with nothing playing yet, the run ends here.
      if (this.state.fase === 'a-tocar') run.queue.finish();
      else this.parar();
    } finally {
      clearTimeout(late);
    }
  }

  // At most one synthesised piece waits to start beyond the one playing.
  private async turn(run: Run): Promise<void> {
    while (!run.abort.signal.aborted && run.queue.pending() >= 1) {
      await new Promise<void>((wake) => {
        run.acordar = wake;
      });
      run.acordar = null;
    }
  }

  private async synthesise(run: Run, piece: string, voice: Synthesizer): Promise<SynthesizedSpeech> {
    const { signal } = run.abort;
    const firstAttempt = this.deps.now();
    for (let attempt = 0; ; attempt++) {
      try {
        return await voice.synthesize(piece, { signal });
      } catch (failure) {
        if (signal.aborted) throw failure;
        const wait = retryWait(failure, attempt, this.deps.now() - firstAttempt);
        if (wait === null) throw failure;
        if (isWarmingUp(failure) && this.run === run && this.state.fase === 'a-carregar') this.set({ fase: 'a-preparar' });
        await this.deps.sleep(wait, signal);
        if (signal.aborted) throw failure;
      }
    }
  }
}

// Made at load: every reply's button reads and drives this one.
export const readAloud = new ReadAloudController();
