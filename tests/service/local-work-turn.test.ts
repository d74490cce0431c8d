import { describe, expect, it } from 'vitest';
import { localWorkTurn } from './local-work-turn.ts';
import { serviceForTests } from './support.ts';

const system = { role: 'system', content: 'És o VeboWork, assistente de tarefas no browser.' };
const goal = (text: string) => ({ role: 'user', content: `Objetivo: ${text}\nSite inicial: https://a.example/\nSites autorizados: ` });
let callId = 0;
// One tool call of the model and the text it answered.
const step = (name: string, output: unknown) => {
  const id = `t${++callId}`;
  return [
    { role: 'assistant', content: '', tool_calls: [{ id, type: 'function', function: { name, arguments: '{}' } }] },
    { role: 'tool', tool_call_id: id, content: typeof output === 'string' ? output : JSON.stringify(output) },
  ];
};
const page = (text: string) => ({ observacao: 1, url: 'https://a.example/', title: 'Loja', text, elements: [{ id: 0, kind: 'link', label: 'Início' }, { id: 3, kind: 'button', label: 'Marcar presença' }, { id: 4, kind: 'field', label: 'Nome' }] });

describe('the local VeboWork model', () => {
  it('reads, scrolls, proposes the named action, reads again and answers', () => {
    const click = [system, goal('clica em «marcar presença»')];
    expect(localWorkTurn(click)?.calls).toEqual([{ name: 'work_observe', args: {} }]);
    const read = [...click, ...step('work_observe', page('antes'))];
    expect(localWorkTurn(read)?.calls).toEqual([{ name: 'work_scroll', args: { direction: 'down' } }]);
    const scrolled = [...read, ...step('work_scroll', page('antes'))];
    expect(localWorkTurn(scrolled)?.calls).toEqual([{ name: 'work_act', args: { action: 'click', target: 3, reason: 'Clicar em «marcar presença» como pedido.' } }]);
    const acted = [...scrolled, ...step('work_act', { ok: true, nota: 'Ação executada. Observa a página.' })];
    expect(localWorkTurn(acted)?.calls).toEqual([{ name: 'work_observe', args: {} }]);
    expect(localWorkTurn([...acted, ...step('work_observe', page('Presença registada'))])).toEqual({ text: 'Feito: «marcar presença». A página «Loja» diz agora: Presença registada' });
  });

  it('answers right after the action, with its note, when the goal says to end there', () => {
    const scrolled = [system, goal('clica em «Marcar presença» e termina'), ...step('work_observe', page('')), ...step('work_scroll', page(''))];
    expect(localWorkTurn(scrolled)?.calls?.[0].name).toBe('work_act');
    const note = 'Ação executada, mas a página ainda não tinha acabado.';
    expect(localWorkTurn([...scrolled, ...step('work_act', { ok: true, nota: note })])).toEqual({ text: `Feito: «Marcar presença». ${note}` });
  });

  it('fills with the second quoted text, and answers a failed or impossible action or a page it could not read', () => {
    const scrolled = [system, goal('preenche «Nome» com «Ana»'), ...step('work_observe', page('')), ...step('work_scroll', page(''))];
    expect(localWorkTurn(scrolled)?.calls?.[0].args).toMatchObject({ action: 'fill', target: 4, value: 'Ana' });
    expect(localWorkTurn([...scrolled, ...step('work_act', 'Erro na ferramenta: A página mudou.')])?.text).toBe('A ação falhou: Erro na ferramenta: A página mudou.');
    const missing = [system, goal('clica em «Sair»'), ...step('work_observe', page('')), ...step('work_scroll', page(''))];
    expect(localWorkTurn(missing)?.text).toBe('Não encontrei «Sair» na página.');
    const failure = 'Erro na ferramenta: Não foi possível carregar a página https://a.example/: Could not connect';
    expect(localWorkTurn([system, goal('clica em «Sair»'), ...step('work_observe', failure)])?.text).toBe(`Não consegui ler a página. ${failure}`);
  });

  it('leaves other conversations to the coding script', () => {
    expect(localWorkTurn([{ role: 'system', content: 'Vebo Code' }, goal('clica em «x»')])).toBeNull();
  });
});

describe('/api/code/turn for a task run', () => {
  const h = serviceForTests();

  it('streams the task model’s call', async () => {
    const response = await h.post('/api/code/turn', { brand: 'ruvel', messages: [system, goal('clica em «x»')], stream: true });
    expect(await response.text()).toContain('"name":"work_observe"');
  });
});
