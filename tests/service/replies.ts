// Deterministic replies, chosen by keywords of the prompt (see README.md).
import { foldText, type JsonObject } from './http.ts';
import { blockReply } from './blocks.ts';
import { DEFAULT_MODEL } from './models.ts';
import { HTML_PAGE_REPLY, noisySvgReply } from './reply-actions.ts';
import type { ScriptedReply } from './context.ts';
import { heavySources } from './heavy-favicons.ts';

export interface ChatEvent extends JsonObject {
  type: string;
}

export interface Prompt {
  text: string;
  attachmentNames: string[];
  webSearch: boolean;
  // 0 for the first reply at its place in the thread, 1 for the first regeneration…
  version: number;
}

// What happens before the text, the text itself, and how the reply ends.
export interface Reply {
  before: ChatEvent[];
  text: string;
  // An in-stream failure after the text, instead of "done".
  failure?: string;
}

const TABLE = `## Comparação de planos

Eis uma tabela com alinhamentos:

| Plano | Preço (€) | Notas |
|:------|----------:|:-----:|
| Básico | 0 | Para começar |
| Pro | 12,50 | Inclui \\| barra |
| Equipa | 30 | Até **10** pessoas |

- [x] Tabela desenhada
- [ ] Rever os preços

> Os preços são fictícios.`;

const MATHS = `A fórmula resolvente dá as raízes de $ax^2 + bx + c = 0$:

$$x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}$$

A identidade de Euler: \\(e^{i\\pi} + 1 = 0\\).

\\[\\int_0^1 x^2\\,dx = \\frac{1}{3}\\]

Custa $5 e $10 — isto não é matemática.`;

const CODE = `Exemplos em várias linguagens:

\`\`\`python
def saudacao(nome: str) -> str:
    return f"Olá, {nome}!"
\`\`\`

\`\`\`typescript
const soma = (a: number, b: number): number => a + b;
\`\`\`

\`\`\`rust
fn main() {
    println!("Olá, mundo!");
}
\`\`\`

\`\`\`bash
for f in *.txt; do echo "$f"; done
\`\`\`

\`\`\`json
{ "nome": "VeboChat", "versao": "0.6.6" }
\`\`\`

E em linha: \`npm run build\`.`;

const REASONING = `<think>
Pediram-me para mostrar o raciocínio. Calculo 17 × 3.
17 × 3 = 51.
</think>

A resposta é **51**.`;

const CITATIONS: JsonObject[] = [
  {
    chunkId: 'web-1',
    index: 1,
    title: 'Portal do Clima',
    url: 'https://www.clima.example/lisboa',
    excerpt: 'Lisboa tem um clima mediterrânico.',
  },
  { chunkId: 'web-2', index: 2, title: 'Enciclopédia Livre', url: 'https://pt.enciclopedia.example/wiki/Lisboa' },
  { chunkId: 'doc-1', index: 3, title: 'Relatório anual.pdf', excerpt: 'A tendência mantém-se.', page: 4 },
];

const SOURCES = 'Lisboa tem um clima mediterrânico [1], com verões quentes e invernos amenos [2]. O relatório interno confirma a tendência [3].';

const TOOL = 'Criei o pedido #42 no repositório de testes.';

const WORDS = ['a', 'conversa', 'segue', 'com', 'texto', 'longo', 'para', 'medir', 'o', 'desempenho', 'da', 'lista', 'enquanto', 'cada', 'palavra', 'chega', 'em', 'separado', 'ao', 'ecrã'];

// About 4,000 words (one event each) in forty sections. By default prose with a table and a code
// block now and then, so the renderer is measured on mixed markdown; a prompt that names one kind
// ("só parágrafos", "só código", "só fórmulas", "só tabelas") gets every section of that kind, so a
// measure can tell which of the renderer's paths costs what.
const LONG_KINDS = ['paragrafos', 'codigo', 'formulas', 'tabelas'] as const;
type LongKind = (typeof LONG_KINDS)[number] | 'misto';

function longSection(kind: LongKind, s: number, words: string[]): string[] {
  const prose = `${words.join(' ')}.`;
  switch (kind) {
    case 'codigo':
      return [`\`\`\`python\n${words.map((word, i) => `${word}_${i} = ${s * i}`).join('\n')}\n\`\`\``];
    case 'formulas':
      return [`${words.slice(0, 45).join(' ')} $x_{${s}}^2 + ${s}y$ ${words.slice(45).join(' ')}.`, `$$\\sum_{k=1}^{${s}} k^2 = \\frac{${s}(${s}+1)(2 \\cdot ${s}+1)}{6}$$`];
    case 'tabelas':
      return [`| Palavra | Posição |\n|---|---:|\n${words.map((word, i) => `| ${word} | ${s * 100 + i} |`).join('\n')}`];
    case 'paragrafos':
      return [prose];
    default:
      return [prose, ...(s % 10 === 5 ? [`| Coluna | Valor |\n|---|---:|\n| linha ${s} | ${s * 3} |`] : []), ...(s % 10 === 0 ? [`\`\`\`python\nprint(${s})\n\`\`\``] : [])];
  }
}

function longText(folded: string): string {
  const kind: LongKind = LONG_KINDS.find((k) => has(folded, `so ${k}`)) ?? 'misto';
  const sections: string[] = [];
  for (let s = 1; s <= 40; s++) {
    const words: string[] = [];
    for (let w = 0; w < 90; w++) words.push(WORDS[(s * 7 + w * 3) % WORDS.length]);
    sections.push(`## Secção ${s}`, ...longSection(kind, s, words));
  }
  return sections.join('\n\n');
}

function plain(prompt: Prompt): string {
  const parts = [`Olá! 👋 Sou o assistente de testes do VeboChat.`, `Recebi a tua mensagem: «${prompt.text.slice(0, 200)}».`];
  if (prompt.attachmentNames.length > 0) parts.push(`Anexos recebidos: ${prompt.attachmentNames.join(', ')}.`);
  return parts.join('\n\n');
}

function has(folded: string, word: string): boolean {
  return folded.includes(word);
}

export function chooseReply(prompt: Prompt): Reply {
  const folded = foldText(prompt.text);
  const reply: Reply = { before: [], text: '' };
  const blocks = blockReply(folded);
  if (blocks !== undefined) {
    reply.text = blocks;
  } else if (has(folded, 'longo')) {
    reply.text = longText(folded);
  } else if (has(folded, 'falha')) {
    reply.text = 'Vou começar a responder…';
    reply.failure = 'O modelo falhou a meio da resposta.';
  } else if (has(folded, 'arranque')) {
    reply.before.push({
      type: 'status',
      text: 'O Vebo Zelto está a arrancar…',
      fase: 'zelto_a_arrancar',
      decorridoMs: 12000,
      alternativa: { spec: DEFAULT_MODEL, label: 'Vebo Ruvel 1' },
    });
    reply.text = plain(prompt);
  } else if (has(folded, 'raciocinio')) {
    reply.text = REASONING;
  } else if (has(folded, 'tabela')) {
    reply.text = TABLE;
  } else if (has(folded, 'matematica')) {
    reply.text = MATHS;
  } else if (has(folded, 'svg com ruido')) {
    reply.text = noisySvgReply();
  } else if (has(folded, 'pagina html')) {
    reply.text = HTML_PAGE_REPLY;
  } else if (has(folded, 'codigo')) {
    reply.text = CODE;
  } else if (has(folded, 'fontes pesadas')) {
    reply.before.push({ type: 'citations', citations: heavySources(60) });
    reply.text = 'Sessenta fontes [1].';
  } else if (has(folded, 'fontes') || prompt.webSearch) {
    reply.before.push({ type: 'status', text: 'A pesquisar na web…' }, { type: 'citations', citations: CITATIONS });
    reply.text = SOURCES;
  } else if (has(folded, 'ferramenta')) {
    reply.before.push({ type: 'tool-call', name: 'mcp__github__create_issue' }, { type: 'tool-result' });
    reply.text = TOOL;
  } else {
    reply.text = plain(prompt);
  }
  if (prompt.version > 0) reply.text += `\n\n(Versão ${prompt.version + 1} desta resposta.)`;
  return reply;
}

// The text of a scripted reply (see ScriptedReply), built in one go.
export function scriptedText({ head, line, times, indent, tail }: ScriptedReply): string {
  if (indent === '') return head + line.repeat(times) + tail;
  const lines: string[] = [head];
  for (let i = 0; i < times; i++) lines.push(indent.repeat(i) + line);
  lines.push(tail);
  return lines.join('');
}

// The length of that text, known before it is built.
export const scriptedLength = ({ head, line, times, indent, tail }: ScriptedReply): number =>
  head.length + tail.length + times * line.length + (indent.length * times * (times - 1)) / 2;

// A long text in pieces of `size` UTF-16 units, never between the halves of a surrogate pair.
export function fixedPieces(text: string, size: number): string[] {
  const out: string[] = [];
  for (let at = 0; at < text.length; ) {
    let end = Math.min(text.length, at + size);
    if (end < text.length && /[\ud800-\udbff]/.test(text[end - 1])) end -= 1;
    out.push(text.slice(at, end));
    at = end;
  }
  return out;
}

// The pieces of text, one per "delta" event: a word with the blanks after it.
export function pieces(text: string): string[] {
  return text.match(/\S+\s*|\s+/g) ?? [];
}

// A new conversation's title: the first words of the prompt.
export function titleFor(text: string): string {
  const words = text.replace(/[#*_`>[\]()]/g, ' ').trim().split(/\s+/).filter(Boolean).slice(0, 6);
  if (words.length === 0) return 'Conversa com anexos';
  const title = words.join(' ').slice(0, 60);
  return title.charAt(0).toUpperCase() + title.slice(1);
}
