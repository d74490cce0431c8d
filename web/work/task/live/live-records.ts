// What the live view of a task's cloud browser reads and sends: the live state, the frames, the
// input events and the connection states with their labels. Messages arrive raw from the stream;
// these readers keep what the view relies on and never throw.
import { isRecord } from '../../client/records';
import type { LiveState } from '../task-view-model';

export type ConnectionState = 'a-ligar' | 'ligado' | 'a-religar' | 'indisponivel' | 'terminado';

export const connectionLabels: Record<ConnectionState, string> = {
  'a-ligar': 'A ligar…',
  ligado: 'Ao vivo',
  'a-religar': 'A religar…',
  indisponivel: 'Vista ao vivo indisponível',
  terminado: 'Sessão do browser terminada',
};

// Who controls the browser and what waits for the user; every other key is carried.
export interface LiveBrowserState extends LiveState {
  controlador?: string;
  // End of the user's control, in milliseconds since the epoch.
  ate?: number;
  pedido?: { motivo?: string } | null;
  pagina?: string;
  sitePendente?: { origem: string } | null;
  sessaoOferecida?: string[];
}

export interface LiveFrame {
  jpeg: string;
  w: number;
  h: number;
  vw?: number;
  vh?: number;
  tapado: boolean;
}

export type MouseButton = 'esquerdo' | 'meio' | 'direito';

export type LiveInput =
  | { t: 'rato'; acao: 'mover'; x: number; y: number }
  | { t: 'rato'; acao: 'premir' | 'largar' | 'clique'; x: number; y: number; botao: MouseButton; cliques: number }
  | { t: 'roda'; x: number; y: number; dx: number; dy: number }
  | { t: 'tecla'; tecla: string; mods?: { ctrl?: boolean; meta?: boolean; shift?: boolean; alt?: boolean } }
  | { t: 'texto'; texto: string };

const finite = (value: unknown): number | undefined => (typeof value === 'number' && Number.isFinite(value) ? value : undefined);

export function liveStateOf(value: unknown): LiveBrowserState | null {
  if (!isRecord(value)) return null;
  const state: LiveBrowserState = { ...value };
  const ate = finite(value.ate);
  if (ate === undefined) delete state.ate;
  else state.ate = ate;
  if (!isRecord(value.pedido)) delete state.pedido;
  const pending = value.sitePendente;
  state.sitePendente = isRecord(pending) && typeof pending.origem === 'string' ? { origem: pending.origem } : null;
  state.sessaoOferecida = Array.isArray(value.sessaoOferecida) ? value.sessaoOferecida.filter((o): o is string => typeof o === 'string') : [];
  return state;
}

export function frameOf(message: Record<string, unknown>): LiveFrame | null {
  if (typeof message.jpeg !== 'string' || message.jpeg === '') return null;
  return {
    jpeg: message.jpeg,
    w: finite(message.w) ?? 0,
    h: finite(message.h) ?? 0,
    vw: finite(message.vw),
    vh: finite(message.vh),
    tapado: message.tapado === true,
  };
}

export const userControls = (state: LiveBrowserState | null): boolean => state?.controlador === 'utilizador';

// "https://loja.example:8443" → "loja.example:8443"; a text that is no address stays as it is.
export function hostOf(origin: string): string {
  try {
    return new URL(origin).host || origin;
  } catch {
    return origin;
  }
}
