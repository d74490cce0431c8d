import { useCallback, useEffect, useRef, type RefObject } from 'react';
import type { ApiTransport } from '../app/api-transport';
import type { ModelRecord, WarmupTrigger } from '../app/api-types';

// Wakes the self-hosted model before the user sends, at most once every two minutes.
const warmupWindowMs = 120_000;
const selfHostedLabel = 'Vebo Zelto';

export interface ModelWarmupOptions {
  transport: ApiTransport;
  models: readonly ModelRecord[];
  model: string;
  auto: string;
  ativo: boolean;
  composerRef: RefObject<HTMLElement | null>;
}

export function useModelWarmup(options: ModelWarmupOptions): { aoEscolherModelo(modelId: string): void } {
  const latest = useRef(options);
  latest.current = options;
  const lastSent = useRef<{ transport: ApiTransport; at: number } | null>(null);

  const trigger = useCallback((gatilho: WarmupTrigger, modelId?: string) => {
    const { transport, models, model, auto, ativo } = latest.current;
    if (typeof document !== 'undefined' && document.visibilityState === 'hidden') return;
    const id = modelId ?? model;
    const wanted = ativo && id !== auto && models.some((m) => m.spec === id && m.label.startsWith(selfHostedLabel));
    if (!wanted) return;
    const now = Date.now();
    const last = lastSent.current;
    // The window belongs to one service client; a new client starts afresh.
    if (last && last.transport === transport && now - last.at < warmupWindowMs) return;
    lastSent.current = { transport, at: now };
    transport.warmup({ gatilho }).catch(() => {});
  }, []);

  useEffect(() => {
    trigger('abrir');
    const onVisible = () => {
      if (document.visibilityState === 'visible') trigger('visivel');
    };
    const onFocus = (event: FocusEvent) => {
      if (event.target !== null && event.target === latest.current.composerRef.current) trigger('composer');
    };
    document.addEventListener('visibilitychange', onVisible);
    document.addEventListener('focusin', onFocus);
    return () => {
      document.removeEventListener('visibilitychange', onVisible);
      document.removeEventListener('focusin', onFocus);
    };
  }, [trigger]);

  const aoEscolherModelo = useCallback((modelId: string) => trigger('modelo', modelId), [trigger]);
  return { aoEscolherModelo };
}
