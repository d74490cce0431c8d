// The files a task made, as the service lists them or as a "ficheiro" event announces them before
// the list is read again.
import type { WorkEvent } from '../../client/task-records';

export interface WorkFile {
  id: string;
  sessaoId: string;
  tarefa: string | null;
  nome: string;
  mime: string;
  tamanho: number;
  sha256: string;
  // "sandbox": made on the task's own computer.
  origem: 'servidor' | 'sandbox';
  criadoEm: string;
  url: string;
  previa: { pdf: string | null; paginas: string[] };
  naBiblioteca: boolean;
  largura?: number;
  altura?: number;
}

const imageTypes = new Set(['image/png', 'image/jpeg', 'image/gif', 'image/webp']);
const previewPages = 3;

export const isImageFile = (file: Pick<WorkFile, 'mime'>) => imageTypes.has(file.mime);

export const canPreview = (file: WorkFile) => file.previa.pdf !== null || file.previa.paginas.length > 0 || isImageFile(file);

const text = (value: unknown, fallback = '') => (typeof value === 'string' ? value : typeof value === 'number' && Number.isFinite(value) ? String(value) : fallback);
const size = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : undefined);

function withSize(file: WorkFile, largura: unknown, altura: unknown): WorkFile {
  const width = size(largura);
  const height = size(altura);
  return width !== undefined && height !== undefined ? { ...file, largura: width, altura: height } : file;
}

export function fileFromEvent(event: WorkEvent, sessaoId: string): WorkFile | null {
  if (event.tipo !== 'ficheiro' || !event.id) return null;
  const url = `/api/work/files/${encodeURIComponent(event.id)}`;
  const mime = event.mime ?? '';
  const pages = typeof event.paginas === 'number' ? Math.min(Math.floor(event.paginas), previewPages) : null;
  const paginas =
    pages !== null
      ? Array.from({ length: Math.max(0, pages) }, (_, index) => `${url}/preview/${index + 1}`)
      : imageTypes.has(mime)
        ? [`${url}/preview/1`]
        : [];
  return withSize(
    {
      id: event.id,
      sessaoId,
      tarefa: event.tarefa ?? null,
      nome: event.nome ?? 'Ficheiro',
      mime,
      tamanho: event.tamanho ?? 0,
      sha256: '',
      origem: event.origem === 'sandbox' ? 'sandbox' : 'servidor',
      criadoEm: event.em,
      url,
      previa: { pdf: event.pdf ? `${url}/preview/pdf` : null, paginas },
      naBiblioteca: false,
    },
    event.largura,
    event.altura,
  );
}

// One entry of the service's `files` reply; null without an id.
export function normaliseWorkFile(value: unknown, sessaoId: string): WorkFile | null {
  if (!value || typeof value !== 'object') return null;
  const raw = value as Record<string, unknown>;
  const id = text(raw.id);
  if (id === '') return null;
  const previa = (raw.previa && typeof raw.previa === 'object' ? raw.previa : {}) as Record<string, unknown>;
  return withSize(
    {
      id,
      sessaoId: text(raw.sessaoId, sessaoId),
      tarefa: raw.tarefa === undefined || raw.tarefa === null ? null : text(raw.tarefa),
      nome: text(raw.nome, 'Ficheiro') || 'Ficheiro',
      mime: text(raw.mime),
      tamanho: typeof raw.tamanho === 'number' && Number.isFinite(raw.tamanho) ? raw.tamanho : 0,
      sha256: text(raw.sha256),
      origem: raw.origem === 'sandbox' ? 'sandbox' : 'servidor',
      criadoEm: text(raw.criadoEm),
      url: text(raw.url, `/api/work/files/${encodeURIComponent(id)}`),
      previa: {
        pdf: typeof previa.pdf === 'string' && previa.pdf !== '' ? previa.pdf : null,
        paginas: Array.isArray(previa.paginas) ? previa.paginas.filter((page): page is string => typeof page === 'string' && page !== '') : [],
      },
      naBiblioteca: raw.naBiblioteca === true,
    },
    raw.largura,
    raw.altura,
  );
}

// The loaded list keeps its order; files announced by events follow, once each, unless they belong
// to another task of the session.
export function mergeFiles(loaded: WorkFile[], events: WorkEvent[], sessaoId: string, tarefa?: string): WorkFile[] {
  const known = new Set(loaded.map((file) => file.id));
  const shown = [...loaded];
  for (const event of events) {
    if (event.tarefa !== undefined && tarefa !== undefined && event.tarefa !== tarefa) continue;
    const file = fileFromEvent(event, sessaoId);
    if (!file || known.has(file.id)) continue;
    known.add(file.id);
    shown.push(file);
  }
  return shown;
}
