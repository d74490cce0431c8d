// The icon of a step line: a failure first, then the tool that made it, then its data, then its kind.
import {
  BookOpen,
  Brain,
  ChartColumn,
  Check,
  CornerDownRight,
  Dot,
  Earth,
  Eye,
  FileText,
  Hand,
  Image,
  MessageCircleQuestionMark,
  MousePointerClick,
  Paperclip,
  Plug,
  Search,
  ShieldCheck,
  Terminal,
  TriangleAlert,
  Users,
  type LucideIcon,
} from 'lucide-react';
import type { StepLineData } from './step-line';

const toolIcons: Record<string, LucideIcon> = {
  work_act: MousePointerClick,
  work_observe: Eye,
  work_scroll: Eye,
  work_back: Eye,
  abrir_site: Earth,
  ler_pagina: Earth,
  pesquisar_web: Search,
  pesquisar_biblioteca: BookOpen,
  memorias: Brain,
  ler_anexo: Paperclip,
  gerar_imagem: Image,
  criar_documento: FileText,
  criar_grafico: ChartColumn,
  terminal: Terminal,
  python: Terminal,
  delegar: Users,
  aguardar_subagentes: Users,
};

const dataIcons: Record<string, LucideIcon> = {
  pesquisa: Search,
  pagina: Earth,
  biblioteca: BookOpen,
  ficheiros: FileText,
  workspace: FileText,
};

const kindIcons: Partial<Record<StepLineData['icon'], LucideIcon>> = {
  ok: Check,
  tu: CornerDownRight,
  pergunta: MessageCircleQuestionMark,
  revisor: ShieldCheck,
  controlo: Hand,
};

export function lineIconOf(line: StepLineData): LucideIcon {
  if (line.icon === 'erro') return TriangleAlert;
  const tool = line.ferramenta;
  if (tool) {
    if (Object.hasOwn(toolIcons, tool)) return toolIcons[tool];
    if (tool.startsWith('mcp_')) return Plug;
  }
  const kind = line.dados?.tipo;
  if (typeof kind === 'string' && Object.hasOwn(dataIcons, kind)) return dataIcons[kind];
  return kindIcons[line.icon] ?? Dot;
}

export function LineIcon({ line }: { line: StepLineData }) {
  const Icon = lineIconOf(line);
  return <Icon size={14} className="vb-passo-icone" aria-hidden />;
}
