// What the live view of a task's cloud browser reads and sends: the live state, the frames, the
// input events and the connection states with their labels. Messages arrive raw from the stream;
// these readers keep what the view relies on and never throw.
import { base64ToBytes } from '../../../app/base64';
import { checkImageBytes, refusalNotice } from '../../../app/ui/image-header';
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

// The size and masking of a frame, as the stream tells them.
export interface FrameFacts {
  w: number;
  h: number;
  vw?: number;
  vh?: number;
  tapado: boolean;
}

// What the screen draws: a bitmap decoded off the page's thread, or the address of a JPEG that
// the page decodes itself.
export type FramePicture = { bitmap: ImageBitmap } | { url: string };

export interface LiveFrame extends FrameFacts {
  picture: FramePicture;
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

export function frameFactsOf(message: Record<string, unknown>): FrameFacts {
  return {
    w: finite(message.w) ?? 0,
    h: finite(message.h) ?? 0,
    vw: finite(message.vw),
    vh: finite(message.vh),
    tapado: message.tapado === true,
  };
}

// A frame as the stream sends it (base64 JPEG in `jpeg`), or as the off-thread reader hands it
// over (an ImageBitmap, or the JPEG as a Blob where a worker cannot decode, in `picture`).
export function frameOf(message: Record<string, unknown>): LiveFrame | null {
  const picture = pictureOf(message);
  if (!picture) return null;
  const frame = { picture, ...frameFactsOf(message) };
  // The screen's size comes from the frame, not from a bitmap that the screen takes over.
  if ('bitmap' in picture) {
    frame.w ||= picture.bitmap.width;
    frame.h ||= picture.bitmap.height;
  }
  return frame;
}

function pictureOf(message: Record<string, unknown>): FramePicture | null {
  const { picture, jpeg } = message;
  if (typeof ImageBitmap !== 'undefined' && picture instanceof ImageBitmap) return { bitmap: picture };
  if (picture instanceof Blob) return { url: URL.createObjectURL(picture) };
  if (typeof jpeg === 'string' && jpeg !== '') return { url: `data:image/jpeg;base64,${jpeg}` };
  return null;
}

// Why a frame sent as base64 text (read on the page's thread where no worker runs) may not be
// drawn: its header is past the bounds or unreadable; null when it may be.
export function refusedFrameNotice(message: Record<string, unknown>): string | null {
  const { jpeg } = message;
  if (typeof jpeg !== 'string' || jpeg === '') return null;
  let bytes: Uint8Array;
  try {
    bytes = base64ToBytes(jpeg);
  } catch {
    return refusalNotice({ why: 'unreadable' });
  }
  const verdict = checkImageBytes(bytes);
  return verdict.ok ? null : refusalNotice(verdict);
}

// Frees what a frame holds once it has left the screen (or never reached it). An image that has
// loaded keeps showing after its address is revoked.
export function releaseFrame({ picture }: LiveFrame): void {
  if ('bitmap' in picture) picture.bitmap.close();
  else if (picture.url.startsWith('blob:')) URL.revokeObjectURL(picture.url);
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
