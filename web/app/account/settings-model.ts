// The sections of the settings dialog, which items each holds on which platform, the connector
// categories, and the placeholder the service writes in place of a hidden value.

export type SettingsPlatform = 'web' | 'desktop' | 'ios' | 'android';

export interface SettingsItem {
  id: string;
  rotulo: string;
  plataformas?: readonly SettingsPlatform[];
}

export interface SettingsSection {
  id: string;
  rotulo: string;
  grupo: string;
  icone: string;
  alias: string;
  itens: readonly SettingsItem[];
}

export const settingsGroups = [
  { id: 'personalizar', rotulo: 'Personalizar' },
  { id: 'ferramentas', rotulo: 'Ferramentas' },
  { id: 'conta', rotulo: 'A tua conta' },
  { id: 'ajuda', rotulo: 'Ajuda' },
] as const;

const desktopOnly: readonly SettingsPlatform[] = ['desktop'];

export const settingsSections: readonly SettingsSection[] = [
  {
    id: 'general',
    rotulo: 'Perfil',
    grupo: 'personalizar',
    icone: 'user-round',
    alias: 'nome email sobre ti atividade',
    itens: [
      { id: 'cabecalho', rotulo: 'Nome e email' },
      { id: 'sobre-ti', rotulo: 'Sobre ti' },
      { id: 'atividade', rotulo: 'Atividade' },
    ],
  },
  {
    id: 'personalization',
    rotulo: 'Personalização',
    grupo: 'personalizar',
    icone: 'wand-2',
    alias: 'instruções estilo resposta memória modelo',
    itens: [
      { id: 'instrucoes', rotulo: 'Instruções personalizadas' },
      { id: 'estilo', rotulo: 'Estilo de resposta' },
      { id: 'modelo', rotulo: 'Modelo por omissão' },
      { id: 'memoria', rotulo: 'Memória' },
      { id: 'memorias', rotulo: 'O que sei sobre ti' },
    ],
  },
  {
    id: 'appearance',
    rotulo: 'Aparência',
    grupo: 'personalizar',
    icone: 'sun',
    alias: 'tema claro escuro letra tamanho texto movimento',
    itens: [
      { id: 'tema', rotulo: 'Tema' },
      { id: 'letra', rotulo: 'Tipo de letra' },
      { id: 'tamanho', rotulo: 'Tamanho do texto' },
      { id: 'enviar', rotulo: 'Enviar mensagens', plataformas: ['web', 'desktop'] },
      { id: 'movimento', rotulo: 'Reduzir movimento' },
    ],
  },
  {
    id: 'notifications',
    rotulo: 'Notificações',
    grupo: 'personalizar',
    icone: 'bell',
    alias: 'avisos alertas resposta pronta push',
    itens: [
      { id: 'resposta-pronta', rotulo: 'Avisar quando a resposta estiver pronta', plataformas: ['ios'] },
      { id: 'navegador', rotulo: 'Avisos neste navegador', plataformas: ['web'] },
      { id: 'vebowork', rotulo: 'Avisos do VeboWork no telemóvel' },
    ],
  },
  {
    id: 'mcp',
    rotulo: 'Ligações',
    grupo: 'ferramentas',
    icone: 'plug',
    alias: 'mcp servidores ferramentas serviços integrações',
    itens: [{ id: 'catalogo', rotulo: 'Serviços ligados e catálogo' }],
  },
  {
    id: 'vebowork',
    rotulo: 'VeboWork',
    grupo: 'ferramentas',
    icone: 'briefcase-business',
    alias: 'work tarefas aprovação automático planear sites permitir sempre sessões guardadas',
    itens: [
      { id: 'aprovacao', rotulo: 'Modo de aprovação' },
      { id: 'planear', rotulo: 'Planear antes de agir' },
      { id: 'permissoes', rotulo: 'Permissões guardadas' },
      { id: 'sessoes', rotulo: 'Sessões guardadas' },
    ],
  },
  {
    id: 'account',
    rotulo: 'Conta',
    grupo: 'conta',
    icone: 'settings-2',
    alias: 'email password palavra-passe contas ligadas google apple apagar',
    itens: [
      { id: 'email', rotulo: 'Email' },
      { id: 'contas-ligadas', rotulo: 'Contas ligadas' },
      { id: 'password', rotulo: 'Palavra-passe' },
      { id: 'apagar-conta', rotulo: 'Apagar a conta' },
    ],
  },
  {
    id: 'seguranca',
    rotulo: 'Segurança',
    grupo: 'conta',
    icone: 'shield-check',
    alias: 'dois passos 2fa dispositivos sessões aparelhos chaves api apps revogar',
    itens: [
      { id: 'dois-passos', rotulo: 'Verificação em dois passos' },
      { id: 'dispositivos', rotulo: 'Dispositivos lembrados' },
      { id: 'sessoes', rotulo: 'Sessões e aparelhos' },
      { id: 'chaves-api', rotulo: 'Chaves de API' },
      { id: 'apps', rotulo: 'Aplicações com acesso' },
    ],
  },
  {
    id: 'usage',
    rotulo: 'Utilização',
    grupo: 'conta',
    icone: 'bar-chart-3',
    alias: 'mensagens tokens consumo custo',
    itens: [{ id: 'consumo', rotulo: 'Consumo deste mês' }],
  },
  {
    id: 'data',
    rotulo: 'Os teus dados',
    grupo: 'conta',
    icone: 'database',
    alias: 'exportar descarregar partilhas links partilhados arquivadas apagar conversas',
    itens: [
      { id: 'exportar', rotulo: 'Exportar os teus dados' },
      { id: 'partilhas', rotulo: 'Links partilhados', plataformas: ['web'] },
      { id: 'arquivadas', rotulo: 'Conversas arquivadas' },
      { id: 'apagar-conversas', rotulo: 'Apagar todas as conversas' },
    ],
  },
  {
    id: 'about',
    rotulo: 'Ajuda e informação',
    grupo: 'ajuda',
    icone: 'circle-help',
    alias: 'ajuda suporte sugestão termos privacidade versão legal',
    itens: [
      { id: 'ajuda', rotulo: 'Centro de ajuda' },
      { id: 'sugestao', rotulo: 'Enviar uma sugestão' },
      { id: 'legal', rotulo: 'Termos e privacidade' },
      { id: 'versao', rotulo: 'Versão' },
    ],
  },
  {
    id: 'app',
    rotulo: 'Esta aplicação',
    grupo: 'ajuda',
    icone: 'monitor-smartphone',
    alias: 'aplicação app atalhos atualizações vibração voz descarregar',
    itens: [
      { id: 'descarregar', rotulo: 'Descarregar as apps', plataformas: ['web'] },
      { id: 'vebo-code', rotulo: 'Vebo Code', plataformas: desktopOnly },
      { id: 'atalhos', rotulo: 'Atalhos de teclado', plataformas: desktopOnly },
      { id: 'atualizacoes', rotulo: 'Atualizações', plataformas: desktopOnly },
      { id: 'janela', rotulo: 'Ao fechar a janela', plataformas: desktopOnly },
      { id: 'vibracao', rotulo: 'Vibração', plataformas: ['ios', 'android'] },
      { id: 'voz', rotulo: 'Voz', plataformas: ['ios'] },
      { id: 'atividades', rotulo: 'Atividades em direto', plataformas: ['ios'] },
    ],
  },
];

// The sections in order, each with only the items of the platform; empty sections are dropped.
export function settingsSectionsFor(platform: SettingsPlatform): SettingsSection[] {
  return settingsSections
    .map((section) => ({
      ...section,
      itens: section.itens.filter((item) => !item.plataformas || item.plataformas.includes(platform)),
    }))
    .filter((section) => section.itens.length > 0);
}

// Aliases that pages and links use for the sections, besides the section ids themselves.
const sectionAliases: Record<string, string> = {
  conta: 'account',
  aparencia: 'appearance',
  personalizacao: 'personalization',
  notificacoes: 'notifications',
  connectors: 'mcp',
  ligacoes: 'mcp',
  security: 'seguranca',
  privacy: 'data',
  dados: 'data',
  code: 'app',
  shortcuts: 'app',
  desktop: 'app',
  ajuda: 'about',
  help: 'about',
};

export function resolveSettingsSection(alias: string | null | undefined): string {
  if (!alias) return 'general';
  if (settingsSections.some((section) => section.id === alias)) return alias;
  return Object.hasOwn(sectionAliases, alias) ? sectionAliases[alias] : 'general';
}

export const connectorCategories = [
  { id: 'produtividade', rotulo: 'Produtividade' },
  { id: 'programacao', rotulo: 'Programação' },
  { id: 'dados', rotulo: 'Dados e análise' },
  { id: 'cloud', rotulo: 'Cloud e infraestrutura' },
  { id: 'negocio', rotulo: 'Negócio e vendas' },
  { id: 'financas', rotulo: 'Finanças' },
  { id: 'comunicacao', rotulo: 'Comunicação' },
  { id: 'criativo', rotulo: 'Design e media' },
  { id: 'conhecimento', rotulo: 'Documentação e pesquisa' },
  { id: 'ia', rotulo: 'IA' },
  { id: 'outros', rotulo: 'Outros' },
] as const;

export function connectorCategoryLabel(id: string): string {
  return connectorCategories.find((category) => category.id === id)?.rotulo ?? 'Outros';
}

export interface ConnectorCatalogueItem {
  titulo: string;
  descricao?: string;
  dominio?: string;
  categoria?: string;
  autenticacao?: string;
}

export interface ConnectorFilter {
  texto?: string;
  categoria?: string;
  autenticacao?: string;
}

// Decomposed, without combining marks, in lower case, split into words.
function foldedWords(text: string): string[] {
  return foldConnectorText(text).split(/\s+/).filter((word) => word !== '');
}

function foldConnectorText(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

// The folded text a search looks in, kept per entry: typing in a catalogue of a thousand services
// then folds only the search text.
const haystacks = new WeakMap<ConnectorCatalogueItem, string>();

function haystackOf(item: ConnectorCatalogueItem): string {
  let haystack = haystacks.get(item);
  if (haystack === undefined) {
    haystack = foldConnectorText([item.titulo, item.descricao ?? '', item.dominio ?? ''].join(' '));
    haystacks.set(item, haystack);
  }
  return haystack;
}

export function filterConnectors<T extends ConnectorCatalogueItem>(items: readonly T[], filter: ConnectorFilter): T[] {
  const words = foldedWords(filter.texto ?? '');
  return items.filter((item) => {
    if (filter.categoria && item.categoria !== filter.categoria) return false;
    if (filter.autenticacao && item.autenticacao !== filter.autenticacao) return false;
    if (words.length === 0) return true;
    const haystack = haystackOf(item);
    return words.every((word) => haystack.includes(word));
  });
}

// What the service writes in place of a value that it hides.
export const maskedValue = '••••••';
