// Replies that carry generative blocks ("vebo-ui" fences), one per block type, plus a malformed
// one, one whose fence never closes and one with eight blocks. A prompt with the word "bloco"
// and one of the keywords below gets that reply (see README.md).

type Body = Record<string, unknown>;

const fence = (body: Body | string) => `\`\`\`vebo-ui\n${typeof body === 'string' ? body : JSON.stringify(body, null, 2)}\n\`\`\``;

const STATS: Body = {
  type: 'stats',
  title: 'A tua semana',
  items: [
    { label: 'Passos', value: '58 300', progress: 83, tone: 'good', note: 'meta: 70 000' },
    { label: 'Sono', value: '6 h 40', progress: 0.74, tone: 'warn' },
    { label: 'Água', value: '1,4 L/dia', progress: 47, tone: 'bad' },
  ],
  note: 'Dados de teste.',
};

const CHART: Body = {
  type: 'chart',
  title: 'Vendas por trimestre',
  labels: ['T1', 'T2', 'T3', 'T4'],
  series: [
    { name: '2025', values: [12, 18, 9, 22] },
    { name: '2026', values: [14, 16, 15, 25] },
  ],
  unit: 'mil €',
  note: 'Valores fictícios.',
};

const LINE_CHART: Body = { ...CHART, kind: 'line', title: 'Evolução das vendas' };

const DONUT: Body = {
  type: 'chart',
  kind: 'donut',
  title: 'Despesas do mês',
  labels: ['Casa', 'Comida', 'Transportes', 'Lazer'],
  series: [[650, 320, 120, 90]],
  unit: '€',
};

const CHOICE: Body = {
  type: 'choice',
  question: 'Que bebidas preferes?',
  options: ['Chá', { label: 'Café', detail: 'expresso' }, 'Água'],
  multiple: true,
  reply: 'Prefiro {escolha}.',
};

const FORM: Body = {
  type: 'form',
  title: 'O teu perfil',
  intro: 'Preenche o que quiseres.',
  fields: [
    { id: 'nome', label: 'Nome', required: true, placeholder: 'Ana' },
    { id: 'idade', label: 'Idade', kind: 'number', unit: 'anos' },
    { id: 'cores', label: 'Cores', kind: 'checkbox', options: ['azul', 'verde', 'rosa'] },
    { id: 'energia', label: 'Energia', kind: 'scale', min: 1, max: 5 },
  ],
};

const TABS: Body = {
  type: 'tabs',
  style: 'days',
  copy: true,
  tabs: [
    { label: 'Seg', sublabel: '12', group: 'Semana 1', items: [{ title: 'Corrida', text: '5 km', icon: 'activity' }] },
    { label: 'Ter', sublabel: '13', group: 'Semana 1', text: 'Descanso **ativo**.' },
    { label: 'Seg', sublabel: '19', group: 'Semana 2', items: ['Natação'] },
  ],
};

const LIST: Body = {
  type: 'list',
  title: 'Hábitos',
  items: [
    { title: 'Dormir cedo', text: 'Antes das 23 h.', icon: 'moon' },
    { title: 'Beber água', icon: 'drop' },
    'Caminhar',
  ],
};

const TIMELINE: Body = {
  type: 'timeline',
  title: 'O projeto',
  items: [
    { label: 'Janeiro', title: 'Início', status: 'done' },
    { label: 'Março', title: 'Protótipo', status: 'current', text: 'Em curso.' },
    { label: 'Junho', title: 'Lançamento', status: 'next' },
  ],
};

const STEPS: Body = {
  type: 'steps',
  title: 'Fazer pão',
  steps: [
    { title: 'Misturar', text: 'Farinha, água, sal e fermento.' },
    { title: 'Levedar', text: 'Duas horas.' },
    { title: 'Cozer', text: '40 minutos a 220 °C.' },
  ],
};

const QUIZ: Body = {
  type: 'quiz',
  title: 'Capitais',
  questions: [
    { question: 'Capital de Portugal?', options: ['Porto', 'Lisboa', 'Braga'], answer: 1, explanation: 'Lisboa desde 1255.' },
    { question: 'Capital de Espanha?', options: ['Madrid', 'Sevilha'], answer: 0 },
  ],
};

const GROUPS: Body = {
  type: 'groups',
  groups: [
    { label: 'Frutas', items: ['maçã', 'pera'] },
    { label: 'Legumes', items: ['couve', 'cenoura'] },
  ],
  caption: 'Por tipo.',
};

const VENN: Body = {
  type: 'venn',
  sets: ['Gatos', 'Cães'],
  diagrams: [
    { highlight: 'intersection', label: 'Ambos' },
    { highlight: 'only-a', label: 'Só gatos', caption: 'sem cães' },
  ],
};

const CALLOUT: Body = { type: 'callout', tone: 'tip', title: 'Dica', text: 'Guarda as respostas num sítio seguro.' };

const ACTIONS: Body = {
  type: 'actions',
  items: [{ label: 'Sim, continua', reply: 'Sim, continua.', primary: true }, 'Não, obrigado'],
};

const QUESTIONS: Body = {
  type: 'questions',
  title: 'Inquérito rápido',
  intro: 'Três perguntas.',
  questions: [
    { id: 'bebida', question: 'Bebida preferida?', options: ['Chá', 'Café'], other: true },
    { id: 'peso', question: 'Peso?', kind: 'number', unit: 'kg', optional: true },
    { id: 'nota', question: 'Nota do serviço?', kind: 'scale', min: 1, max: 5 },
  ],
};

const CHECKLIST: Body = {
  type: 'checklist',
  title: 'Mala de viagem',
  items: ['Passaporte', { text: 'Carregador', note: 'do telemóvel' }, { text: 'Bilhetes', done: true }],
};

const FLASHCARDS: Body = {
  type: 'flashcards',
  title: 'Inglês',
  cards: [
    { front: 'gato', back: 'cat' },
    { front: 'cão', back: 'dog' },
  ],
};

const COMPARE: Body = {
  type: 'compare',
  title: 'Planos',
  options: [
    { name: 'Básico', price: '0 €', pros: ['grátis'], cons: ['limitado'] },
    { name: 'Pro', price: '12 €/mês', badge: 'Popular', recommended: true, pros: ['tudo incluído'] },
  ],
};

const RECOMMENDATIONS: Body = {
  type: 'recommendations',
  title: 'Livros para ler',
  ranked: true,
  items: [
    { title: 'O Ano da Morte de Ricardo Reis', meta: '1984', query: 'livro ano morte ricardo reis' },
    { title: 'Os Maias', meta: '1888', text: 'Um clássico.' },
    { title: 'Livro sem resultado', query: 'sem resultado' },
  ],
};

const CALCULATOR: Body = {
  type: 'calculator',
  title: 'Preço com IVA',
  inputs: [
    { id: 'preco', label: 'Preço', min: 0, max: 100, step: 1, value: 10, prefix: '€' },
    { id: 'taxa', label: 'Taxa', min: 0, max: 23, step: 1, value: 23, unit: '%' },
  ],
  outputs: [
    { id: 'iva', label: 'IVA', formula: 'preco * taxa / 100', prefix: '€' },
    { label: 'Total', formula: 'preco + iva', prefix: '€', emphasis: true },
  ],
};

const MALFORMED = '{"type": "list", "items": [}';

const withIntro = (intro: string, body: Body | string) => `${intro}\n\n${fence(body)}\n\nDiz-me se precisas de mais.`;

export const EIGHT_BLOCKS = [STATS, CHART, LIST, STEPS, CHECKLIST, CALCULATOR, QUIZ, COMPARE]
  .map((body, i) => `Parte ${i + 1}: segue um elemento.\n\n${fence(body)}`)
  .join('\n\n');

// By keyword, the most specific first.
const REPLIES: [string, string][] = [
  ['oito', EIGHT_BLOCKS],
  ['malformado', withIntro('Este elemento tem um erro:', MALFORMED)],
  // The fence never closes: the reply ends inside the block.
  ['aberto', `Segue uma lista longa:\n\n\`\`\`vebo-ui\n${JSON.stringify({ ...LIST, items: Array.from({ length: 12 }, (_, i) => `Item número ${i + 1} da lista`) }, null, 2)}`],
  ['estatisticas', withIntro('Eis os teus números:', STATS)],
  ['grafico de linhas', withIntro('Eis a evolução:', LINE_CHART)],
  ['grafico circular', withIntro('Eis a divisão:', DONUT)],
  ['grafico', withIntro('Eis o gráfico:', CHART)],
  ['escolha', withIntro('Escolhe:', CHOICE)],
  ['formulario', withIntro('Responde a este formulário:', FORM)],
  ['separadores', withIntro('O plano por dias:', TABS)],
  ['lista', withIntro('Uma lista:', LIST)],
  ['cronologia', withIntro('A cronologia:', TIMELINE)],
  ['passos', withIntro('Passo a passo:', STEPS)],
  ['quiz', withIntro('Testa-te:', QUIZ)],
  ['grupos', withIntro('Por grupos:', GROUPS)],
  ['venn', withIntro('Diagramas:', VENN)],
  ['nota', withIntro('Atenção:', CALLOUT)],
  ['inquerito', withIntro('Um inquérito:', QUESTIONS)],
  ['checklist', withIntro('Para a viagem:', CHECKLIST)],
  ['cartoes', withIntro('Cartões de estudo:', FLASHCARDS)],
  ['comparar', withIntro('Compara os planos:', COMPARE)],
  ['recomendacoes', withIntro('Sugestões:', RECOMMENDATIONS)],
  // After "recomendacoes", which holds it.
  ['acoes', withIntro('Queres que continue?', ACTIONS)],
  ['calculadora', withIntro('Calcula o preço:', CALCULATOR)],
];

// The block reply for a folded prompt that asks for one, else undefined.
export function blockReply(folded: string): string | undefined {
  if (!folded.includes('bloco')) return undefined;
  return REPLIES.find(([keyword]) => folded.includes(keyword))?.[1];
}

export const BLOCK_KEYWORDS = REPLIES.map(([keyword]) => keyword);

// The reply each keyword stands for, to check that no keyword hides another.
export const replyOfKeyword = (keyword: string) => REPLIES.find(([word]) => word === keyword)?.[1];
