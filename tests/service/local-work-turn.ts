// The browser-task model of the app's local VeboWork runs, recognised by its system prompt. The
// goal names the element to act on between « »: "clica em «Confirmar»" asks to click it,
// "preenche «Nome» com «Ana»" to fill it. The model reads the page, scrolls, proposes that one
// action, reads again after it and answers with what the page then says; a goal that says
// "e termina" is answered right after the action, with the action's note.
import type { TurnScript } from './code-turn.ts';
import type { Json } from './http.ts';

interface WireCall {
  id?: unknown;
  function?: { name?: unknown; arguments?: unknown };
}

interface WireMessage {
  role?: unknown;
  content?: unknown;
  tool_calls?: WireCall[];
  tool_call_id?: unknown;
}

interface Read {
  title?: string;
  text?: string;
  elements?: { id: number; label: string }[];
}

const systemStart = 'És o VeboWork';

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}

// The tools called so far, in order, each with the text it answered.
function calledTools(messages: WireMessage[]): { name: string; output: string }[] {
  const outputs = new Map(messages.filter((m) => m.role === 'tool').map((m) => [String(m.tool_call_id), String(m.content ?? '')]));
  return messages.flatMap((m) => (m.role === 'assistant' ? (m.tool_calls ?? []) : [])).map((c) => ({ name: String(c.function?.name), output: outputs.get(String(c.id)) ?? '' }));
}

function lastRead(calls: { output: string }[]): Read | null {
  for (let k = calls.length - 1; k >= 0; k--) {
    const read = parseJson(calls[k].output) as Read | null;
    if (read && Array.isArray(read.elements)) return read;
  }
  return null;
}

export function localWorkTurn(messages: unknown[]): TurnScript | null {
  const wire = messages as WireMessage[];
  if (wire[0]?.role !== 'system' || !String(wire[0].content ?? '').startsWith(systemStart)) return null;
  const goal = /^Objetivo: (.*)$/m.exec(String(wire.find((m) => m.role === 'user')?.content ?? ''))?.[1] ?? '';
  const [name = '', value = ''] = [...goal.matchAll(/«([^»]*)»/g)].map((match) => match[1]);
  const fill = /\bpreenche\b/i.test(goal);
  const endAtOnce = /\be termina\b/i.test(goal);
  const calls = calledTools(wire);
  const last = calls.at(-1);
  const acted = calls.some((c) => c.name === 'work_act');

  if (!last) return { text: 'Vou ler a página.', calls: [{ name: 'work_observe', args: {} }] };
  if (last.name === 'work_act') {
    const done = parseJson(last.output) as { ok?: unknown; nota?: unknown } | null;
    if (done?.ok !== true) return { text: `A ação falhou: ${last.output}` };
    return endAtOnce ? { text: `Feito: «${name}». ${String(done.nota ?? '')}` } : { calls: [{ name: 'work_observe', args: {} }] };
  }
  if (acted) {
    const read = lastRead(calls);
    return { text: `Feito: «${name}». A página «${read?.title ?? ''}» diz agora: ${(read?.text ?? '').slice(0, 200)}` };
  }
  // A page that could not be read ends the task with the tool's own text.
  if (!parseJson(last.output)) return { text: `Não consegui ler a página. ${last.output}` };
  if (!calls.some((c) => c.name === 'work_scroll')) return { calls: [{ name: 'work_scroll', args: { direction: 'down' } }] };
  const target = lastRead(calls)?.elements?.find((e) => e.label.toLowerCase().includes(name.toLowerCase()));
  if (name === '' || !target) return { text: `Não encontrei «${name}» na página.` };
  const reason = fill ? `Preencher «${name}» como pedido.` : `Clicar em «${name}» como pedido.`;
  const args = fill ? { action: 'fill', target: target.id, value, reason } : { action: 'click', target: target.id, reason };
  return { text: 'Vou pedir a tua aprovação.', calls: [{ name: 'work_act', args: args as Json }] };
}
