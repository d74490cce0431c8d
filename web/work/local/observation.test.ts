import { describe, expect, it } from 'vitest';
import type { AgentMessage } from '../../agent/types';
import { pageAnswer, pageElement } from '../../test/fake-work-bridge';
import { validateObservation } from './observation';
import { PageReads, staleReadText } from './page-reads';

describe('validateObservation', () => {
  it('caps every member, renumbers elements by position and fills in defaults', () => {
    const raw = pageAnswer({
      url: 'u'.repeat(2100),
      title: 't'.repeat(400),
      text: 'x'.repeat(15_000),
      elements: [
        ...Array.from({ length: 130 }, (_, k) => pageElement({ id: 99 - k } as never)),
      ],
      forms: Array.from({ length: 9 }, () => ({ action: 'a', method: 'POST', sensitive: 'sim', fields: Array.from({ length: 25 }, () => ({ label: 'l'.repeat(90), value: 'v'.repeat(250) })) })),
      payment: 'true',
      hiddenSecrets: Infinity,
      scroll: { y: '3', height: 100 },
      fingerprint: 'f'.repeat(200),
    });
    (raw.elements as Record<string, unknown>[])[1] = { kind: 'weird', label: 7, method: 'GET', form: 1.5, mismatch: 'yes', rect: [1, 'x'], submit: 1 };
    const seen = validateObservation(raw);
    expect([seen.url.length, seen.title.length, seen.text.length, seen.fingerprint.length]).toEqual([2000, 300, 14_000, 128]);
    expect(seen.elements).toHaveLength(120);
    expect(seen.elements.map((e) => e.id).slice(0, 3)).toEqual([0, 1, 2]);
    expect(seen.elements[1]).toMatchObject({ kind: 'button', label: '', method: 'get', form: -1, mismatch: false, rect: [1, 0, 0, 0], submit: false, key: '' });
    expect(seen.forms).toHaveLength(8);
    expect(seen.forms[0]).toMatchObject({ method: 'post', sensitive: false });
    expect(seen.forms[0].fields).toHaveLength(20);
    expect([seen.forms[0].fields[0].label.length, seen.forms[0].fields[0].value.length]).toEqual([80, 200]);
    expect([seen.payment, seen.hiddenSecrets]).toEqual([false, 0]);
    expect(seen.scroll).toEqual({ y: 0, height: 100, viewport: 0, width: 0 });
  });

  it.each([
    ['a text answer over 256 KiB', 'x'.repeat(262_145), 'A página é demasiado grande para ler.'],
    ['text that is not JSON', '{nope', 'Resposta inválida do browser.'],
    ['an array', [], 'Resposta inválida do browser.'],
    ['null', null, 'Resposta inválida do browser.'],
    ["the page script's error, cut to 300", { error: 'e'.repeat(400) }, 'e'.repeat(300)],
    ['no fingerprint', { url: 'https://a.example/' }, 'A página ainda não está pronta.'],
    ['an empty fingerprint', JSON.stringify(pageAnswer({ fingerprint: '' })), 'A página ainda não está pronta.'],
  ])('refuses %s', (_case, answer, message) => {
    expect(() => validateObservation(answer)).toThrow(message);
  });

  it('parses an answer given as text', () => {
    expect(validateObservation(JSON.stringify(pageAnswer())).title).toBe('Loja');
  });
});

describe('PageReads', () => {
  const read = (reads: PageReads, over: Record<string, unknown> = {}) => JSON.parse(reads.record(validateObservation(pageAnswer(over))));

  it("gives the model a compact, redacted view with the page's notes", () => {
    const view = read(new PageReads(), {
      title: 'Cartão 4111 1111 1111 1111',
      text: 'IBAN PT50 0002 0123 1234 5678 9015 4',
      elements: [
        pageElement({ kind: 'field', type: 'text', label: 'Nome', href: 'https://x.example/' }),
        pageElement({ kind: 'link', type: '', label: 'Mais', href: 'https://loja.example/mais', inView: false }),
        pageElement({ kind: 'button', type: 'submit', label: 'OK' }),
      ],
      payment: true,
      hiddenSecrets: 2,
      scroll: { y: 9, height: 3000, viewport: 760, width: 1100 },
    });
    expect(view).toEqual({
      observacao: 1,
      url: 'https://loja.example/',
      title: 'Cartão [número de cartão removido]',
      text: 'IBAN [IBAN removido]',
      elements: [
        { id: 0, kind: 'field', label: 'Nome', type: 'text' },
        { id: 1, kind: 'link', label: 'Mais', href: 'https://loja.example/mais', inView: false },
        { id: 2, kind: 'button', label: 'OK' },
      ],
      notes: [
        'Página com formulário de pagamento: cliques bloqueados; o utilizador conclui.',
        '2 campo(s) sensível(eis) ocultado(s): o utilizador preenche-os diretamente.',
        'Há mais conteúdo abaixo (work_scroll).',
        'Há conteúdo acima (work_scroll up).',
      ],
    });
  });

  it.each([
    [8, 0, []],
    [9, 0, ['Há conteúdo acima (work_scroll up).']],
    [0, 769, ['Há mais conteúdo abaixo (work_scroll).']],
    [0, 768, []],
  ])('scrolled %i px on a page %i px high', (y, height, notes) => {
    expect(read(new PageReads(), { scroll: { y, height, viewport: 760, width: 1 } }).notes ?? []).toEqual(notes);
  });

  it('keeps only the two newest reads whole in the conversation', () => {
    const reads = new PageReads();
    const messages: AgentMessage[] = [{ role: 'user', content: 'Objetivo' }];
    for (const title of ['Um 4111111111111111', 'Dois', 'Três']) {
      messages.push({ role: 'tool', toolCallId: title, content: reads.record(validateObservation(pageAnswer({ title }))) });
      reads.trim(messages);
    }
    expect(JSON.parse(messages[1].content)).toEqual({ observacao: 1, resumo: staleReadText, url: 'https://loja.example/', title: 'Um [número de cartão removido]' });
    expect(JSON.parse(messages[2].content).elements).toBeDefined();
    expect(JSON.parse(messages[3].content).observacao).toBe(3);
  });
});
