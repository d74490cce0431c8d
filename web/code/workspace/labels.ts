// The workspace's names for models, reasoning levels and tool steps, and the texts made from
// titles, folders and times.
import type { CodeBrand, CodeEffort } from '../preferences';

export const brandLabels: Record<CodeBrand, string> = {
  zelto: 'Vebo Zelto 2',
  ruvel: 'Vebo Ruvel 1',
  lirvo: 'Vebo Lirvo 1',
};

export const effortLabels: Record<CodeEffort, string> = {
  low: 'Rápido',
  medium: 'Padrão',
  high: 'Raciocínio',
  max: 'Máximo',
};

export const effortMaxTokens: Record<CodeEffort, number> = { low: 8192, medium: 8192, high: 8192, max: 16384 };

export function isBrand(value: unknown): value is CodeBrand {
  return typeof value === 'string' && Object.hasOwn(brandLabels, value);
}

export function isEffort(value: unknown): value is CodeEffort {
  return typeof value === 'string' && Object.hasOwn(effortLabels, value);
}

const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value));

// The label of a tool call as the thread and the phone show it.
export function stepLabel(name: string, args: Record<string, unknown>): string {
  switch (name) {
    case 'read_file':
      return `ler ${text(args.path)}`;
    case 'list_dir':
      return `listar ${text(args.path)}`;
    case 'glob':
      return `procurar ${text(args.pattern)}`;
    case 'grep':
      return `grep "${text(args.pattern)}"`;
    case 'fetch_url':
      return `abrir ${text(args.url)}`;
    case 'ver_pagina':
      return `ver a página ${text(args.alvo)}`;
    case 'edit_file':
      return `editar ${text(args.path)}`;
    case 'write_file':
      return `escrever ${text(args.path)}`;
    case 'bash':
      return `$ ${text(args.command)}`;
    case 'task':
      return `subagente: ${text(args.description) || text(args.prompt).slice(0, 40)}`;
    case 'spawn_agents':
      return `⇶ ${Array.isArray(args.agents) ? args.agents.length : 0} agentes em paralelo`;
    case 'verify':
      return `verificar (céticos): ${text(args.claim).slice(0, 40)}`;
    default:
      return name;
  }
}

function plainTitle(title: string): string {
  return title.replace(/[#*_`>]/g, ' ').replace(/\s+/g, ' ').trim();
}

// A session's title from the first task sent in it.
export function titleFromText(request: string): string {
  const plain = plainTitle(request);
  if (plain.length <= 60) return plain;
  let cut = plain.slice(0, 60);
  const blank = cut.lastIndexOf(' ');
  if (blank > 30) cut = cut.slice(0, blank);
  return `${cut.trimEnd()}…`;
}

export function folderName(path: string): string {
  const last = path.replace(/[/\\]+$/, '').split(/[/\\]/).at(-1) ?? '';
  return last === '' ? path : last;
}

const dayMonth = new Intl.DateTimeFormat('pt-PT', { day: 'numeric', month: 'long' });

// The title the sidebar shows: the session's own, unless it only repeats the folder's name.
export function sessionTitle(session: { title: string; cwd: string; at: number }): string {
  const plain = plainTitle(session.title);
  if (plain !== '' && plain !== folderName(session.cwd)) return plain;
  if (!Number.isFinite(session.at) || session.at <= 0) return 'Sessão sem título';
  return `Sessão de ${dayMonth.format(new Date(session.at))}`;
}

export function relativeTime(time: number, now: number): string {
  if (!Number.isFinite(time) || !Number.isFinite(now) || time <= 0) return '';
  const seconds = Math.max(0, Math.floor((now - time) / 1000));
  if (seconds < 60) return 'agora mesmo';
  if (seconds < 3600) return `há ${Math.floor(seconds / 60)} min`;
  if (seconds < 86_400) return `há ${Math.floor(seconds / 3600)} h`;
  if (seconds < 7 * 86_400) return `há ${Math.floor(seconds / 86_400)} d`;
  return `há ${Math.floor(seconds / (7 * 86_400))} sem`;
}
