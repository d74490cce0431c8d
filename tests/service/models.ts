// The chat models on offer and the warm-up of the self-hosted one.
import { sendEmpty, sendJson, type JsonObject } from './http.ts';
import { jsonBody, type Route } from './context.ts';

export const IMAGE_MODEL = 'vebo/dravio-1';
export const DEFAULT_MODEL = 'mock/vebo-ruvel-1';

export const MODELS: JsonObject[] = [
  { spec: 'runpod/vebozelto', label: 'Vebo Zelto 2', vision: false },
  { spec: DEFAULT_MODEL, label: 'Vebo Ruvel 1', vision: true },
  { spec: 'deepseek/deepseek-v4-flash', label: 'Vebo Lirvo 1', vision: false },
  { spec: IMAGE_MODEL, label: 'Vebo Dravio 1', vision: false, reasoningModes: ['off'] },
];

export const REASONING_LEVELS = ['off', 'low', 'medium', 'high', 'max'];

export function isModel(spec: string): boolean {
  return MODELS.some((m) => m.spec === spec);
}

export const modelRoutes: Route[] = [
  { method: 'GET', path: /^\/api\/models$/, auth: true, run: (ctx) => sendJson(ctx.res, 200, { models: MODELS }) },
  {
    method: 'POST',
    path: /^\/api\/chat\/warmup$/,
    auth: true,
    // The body ({origem, gatilho}) stays in the request log for tests to read.
    run: (ctx) => {
      jsonBody(ctx);
      sendEmpty(ctx.res);
    },
  },
];
