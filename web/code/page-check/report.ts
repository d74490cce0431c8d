// The plain-text report of a page check, which the model reads.
import { pageSizes, type PageSizeKey } from './target';

export interface CanvasRecord {
  css: string;
  px: string;
  tipo: string;
  cores: number | null;
}

export interface ProbeRecord {
  titulo: string;
  altura: number;
  larguraDaPagina: number;
  larguraDoEcra: number;
  fora: string[];
  invisiveis: string[];
  titulos: string[];
  pequenos: number;
  letraMinuscula: number;
  imagensPartidas: string[];
  canvases: CanvasRecord[];
  texto: number;
  contextos: { tipo: string; ok: boolean }[];
  rejeicoes: string[];
}

export interface SizeResult {
  tamanho: PageSizeKey;
  carregouMs: number | null;
  erros: string[];
  avisos: string[];
  falhas: string[];
  sonda: ProbeRecord | null;
  falhaDaSonda?: string;
  avaliado?: string;
}

const cut = (text: string, limit: number) => (text.length > limit ? `${text.slice(0, limit)}…` : text);

export function pageReport(label: string, results: readonly SizeResult[]): string {
  const lines = [`Página: ${label}`];
  const listed = new Set<string>();
  let problems = 0;
  const fresh = (texts: string[]) =>
    texts.filter((text) => {
      if (listed.has(text)) return false;
      listed.add(text);
      return true;
    });
  const listing = (title: string, texts: string[]) => {
    if (texts.length === 0) return;
    problems += texts.length;
    lines.push(`  ✗ ${title} (${texts.length}):`, ...texts.map((text) => `    - ${text}`));
  };

  for (const result of results) {
    const size = pageSizes[result.tamanho];
    const probe = result.sonda;
    const load = result.carregouMs === null ? 'não terminou de carregar em 20 s' : `carregou em ${(result.carregouMs / 1000).toFixed(1)} s`;
    lines.push('', `${size.nome} (${size.width}×${size.height}): ${load}${probe ? ` · altura ${probe.altura} px` : ''}`);
    listing('Erros de JavaScript / consola', fresh([...result.erros, ...(probe?.rejeicoes ?? []).map((text) => `promessa rejeitada: ${text}`)]));
    listing('Pedidos que falharam', fresh(result.falhas));
    const warnings = fresh(result.avisos);
    if (warnings.length > 0) lines.push(`  · Avisos da consola: ${warnings.slice(0, 4).map((text) => cut(text, 160)).join(' | ')}`);
    if (!probe) {
      problems++;
      lines.push(`  ✗ Não consegui medir a página: ${result.falhaDaSonda ?? '?'}`);
      continue;
    }
    if (probe.larguraDaPagina - probe.larguraDoEcra > 1) {
      problems++;
      const where = probe.fora.length > 0 ? ` — ${probe.fora.join('; ')}` : '';
      lines.push(`  ✗ Sai do ecrã na horizontal: a página tem ${probe.larguraDaPagina} px para ${probe.larguraDoEcra} px de ecrã${where}`);
    }
    if (probe.invisiveis.length > 0) {
      problems++;
      lines.push(`  ✗ Texto que continua invisível (opacidade 0) depois de percorrer a página: ${probe.invisiveis.join('; ')}`);
    }
    if (probe.imagensPartidas.length > 0) {
      problems++;
      lines.push(`  ✗ Imagens que não carregam: ${probe.imagensPartidas.join(', ')}`);
    }
    if (probe.texto === 0 && probe.canvases.length === 0) {
      problems++;
      lines.push('  ✗ A página está em branco: nem texto nem canvas.');
    }
    if (size.mobile && probe.pequenos > 0) lines.push(`  · ${probe.pequenos} botões/ligações com menos de 24 px — pequenos para um dedo.`);
    if (probe.letraMinuscula > 0) lines.push(`  · ${probe.letraMinuscula} blocos de texto com letra abaixo de 11 px.`);
    probe.canvases.forEach((canvas, k) => {
      let verdict: string;
      if (canvas.cores === null || canvas.cores === -1) verdict = 'não consegui ler o que desenha';
      else if (canvas.cores <= 1) {
        problems++;
        verdict = 'parece VAZIO: uma cor só';
      } else verdict = `desenha (${canvas.cores} cores numa amostra de 48×32)`;
      lines.push(`  · Canvas ${k + 1} (${canvas.tipo}, ${canvas.css} px no ecrã): ${verdict}`);
    });
    const refused = probe.contextos.filter((context) => !context.ok);
    if (refused.length > 0) {
      problems++;
      lines.push(`  ✗ Contexto de canvas recusado: ${refused.map((context) => context.tipo).join(', ')}`);
    }
    if (result.avaliado !== undefined) lines.push('  Resultado do avaliar:', result.avaliado.split('\n').map((line) => `    ${line}`).join('\n'));
  }

  const first = results.find((result) => result.sonda)?.sonda;
  if (first?.titulo) lines.push('', `Título: ${first.titulo}`);
  if (first && first.titulos.length > 0) lines.push(`Títulos: ${first.titulos.join(' · ')}`);
  lines.push('', problems > 0 ? `${problems} problema(s) a corrigir.` : 'Sem problemas encontrados. Se o pedido está cumprido, termina — não é preciso voltar a verificar.');
  lines.push('Nota: isto mede erros e o layout, não a fluidez — num browser sem ecrã o 3D pode correr em software.');
  return lines.join('\n');
}
