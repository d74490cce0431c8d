import { act, fireEvent, render, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import type { Recommendation } from '../../app/api-types';
import { checklistKey, hashText } from './ChecklistBlock';
import { normaliseBlock } from './protocol';
import { fetchRecommendations, forgetLookup } from './recommendations';
import { emptyRetryMs, failureRetriesMs } from './RecommendationsBlock';
import type { RecordOf } from './records';
import { stubImageFetch, stubObjectUrls } from '../../test/images';
import { allNamed, blockElement, named, renderBlock } from '../../test/render-block';

const click = (name: string | RegExp) => fireEvent.click(named(name));
const text = (selector: string) => document.querySelector(selector)?.textContent;

describe('quiz', () => {
  it('scores one wrong answer of a single question', () => {
    renderBlock({ type: 'quiz', question: '2+2?', options: ['3', '4'], answer: 1, explanation: 'Soma.' });
    expect(document.querySelector('.vb-ui-quiz-conta')).toBeNull();
    click(/3/);
    const options = [...document.querySelectorAll('.vb-ui-quiz-opcao')];
    expect(options.map((o) => o.className)).toEqual(['vb-ui-quiz-opcao is-errada', 'vb-ui-quiz-opcao is-certa']);
    expect(options.every((o) => (o as HTMLButtonElement).disabled)).toBe(true);
    expect(text('.vb-ui-quiz-explicacao')).toContain('Não é essa. Soma.');
    click('Ver resultado');
    expect(text('.vb-ui-quiz-nota')).toBe('0/1');
    expect(text('.vb-ui-quiz-fim p')).toBe('Acertaste 0 de 1. Revê as que falhaste e tenta outra vez.');
    click(/Recomeçar/);
    expect(document.querySelector('.vb-ui-quiz-opcao.is-certa')).toBeNull();
  });

  it('counts the questions and praises a full score', () => {
    renderBlock({ type: 'quiz', questions: [{ question: 'a', options: ['x', 'y'], answer: 0 }, { question: 'b', options: ['x', 'y'], answer: 1 }] });
    expect(text('.vb-ui-quiz-conta')).toBe('1 de 2');
    expect([...document.querySelectorAll('.vb-ui-quiz-letra')].map((e) => e.textContent)).toEqual(['A', 'B']);
    click(/x/);
    click('Próxima pergunta');
    click(/y/);
    click('Ver resultado');
    expect(text('.vb-ui-quiz-fim p')).toBe('Acertaste em tudo.');
  });
});

describe('flashcards', () => {
  it('runs through the cards, then through the missed ones', () => {
    renderBlock({ type: 'flashcards', cards: ['1', '2', '3'].map((n) => ({ front: `f${n}`, back: `b${n}` })) });
    const answer = (knew: boolean) => {
      fireEvent.click(allNamed('Ver a resposta')[1]);
      expect(document.querySelector('.vb-ui-cartao.is-virado')).not.toBeNull();
      click(knew ? /Sabia/ : /Não sabia/);
    };
    expect(text('.vb-ui-quiz-conta')).toBe('1 de 3');
    answer(true);
    answer(false);
    answer(true);
    expect(text('.vb-ui-quiz-nota')).toBe('2/3');
    expect(text('.vb-ui-quiz-fim p')).toBe('Faltam-te 1. Revê-as agora, enquanto estão frescas.');
    click('Rever as que falhei');
    expect(text('.vb-ui-cartao-texto')).toBe('f2');
    expect(text('.vb-ui-quiz-conta')).toBe('1 de 1');
    answer(true);
    expect(text('.vb-ui-quiz-nota')).toBe('1/1');
    expect(text('.vb-ui-quiz-fim p')).toBe('Sabias todas.');
    expect((allNamed('Rever as que falhei')[0] ?? null)).toBeNull();
  });
});

describe('checklist', () => {
  const body = { type: 'checklist', title: 'Mala', items: ['Passaporte', { text: 'Chaves', done: true }] };
  const key = checklistKey(normaliseBlock(body) as RecordOf<'checklist'>);
  const ticks = (root: ParentNode = document) => [...root.querySelectorAll('input[type="checkbox"]')].map((box) => (box as HTMLInputElement).checked);

  it('hashes with djb2 into base 36', () => {
    expect(hashText('a')).toBe('3t3a');
    expect(hashText('')).toBe('45h');
    expect(key).toBe(`vb-ui-checklist:${hashText(JSON.stringify(['Mala', ['Passaporte', 'Chaves']]))}`);
  });

  it('stores its ticks, which every block with the same list shares', () => {
    const first = render(blockElement(body)).container;
    expect(ticks(first)).toEqual([false, true]);
    expect(text('.vb-ui-quiz-conta')).toBe('1 de 2');
    fireEvent.click(first.querySelectorAll('input')[0]);
    expect(localStorage.getItem(key)).toBe('[true,true]');
    expect(first.querySelector('.vb-ui-passos-barra span')?.getAttribute('style')).toBe('width: 100%;');
    const second = render(blockElement(body)).container;
    expect(ticks(second)).toEqual([true, true]);
  });

  it.each([
    ['[true]', [false, true]],
    ['{"0": true}', [false, true]],
    ['não é JSON', [false, true]],
    ['[1, "true"]', [false, false]],
    ['[true, false]', [true, false]],
  ])('reads the stored %s as %j', (stored, expected) => {
    localStorage.setItem(key, stored);
    expect(ticks(renderBlock(body).container)).toEqual(expected);
  });
});

const rec = (items: unknown[], extra: Record<string, unknown> = {}) => ({ type: 'recommendations', items, ...extra });
let unique = 0;
// Every test asks for queries of its own: look-ups are shared by the whole page.
const fresh = (title: string) => `${title} ${++unique}`;

describe('recommendations', () => {
  it('links each item to its page, and never to an address that is no web page', async () => {
    const images = stubImageFetch();
    stubObjectUrls();
    const items = [fresh('Livro'), fresh('Filme'), fresh('Disco')].map((title) => ({ title }));
    const fetch = vi.fn(async (): Promise<Recommendation[]> => [
      { url: 'https://livros.example/a', dominio: 'livros.example', imagem: 'https://img.example/a.png' },
      { url: 'javascript:alert(1)', dominio: 'mau.example' },
      { url: 'java\tscript:alert(1)' },
    ]);
    const { container } = renderBlock(rec(items, { ranked: true }), { fetch });
    await act(async () => {});
    const links = [...container.querySelectorAll('a.vb-ui-rec')];
    expect(links.map((a) => a.getAttribute('href'))).toEqual([
      'https://livros.example/a',
      `https://www.google.com/search?q=${encodeURIComponent(items[1].title)}`,
      `https://www.google.com/search?q=${encodeURIComponent(items[2].title)}`,
    ]);
    expect(links[0].getAttribute('aria-label')).toBe(`${items[0].title}: abrir em livros.example`);
    expect(links[0].getAttribute('rel')).toBe('noopener noreferrer nofollow');
    expect(links[1].textContent).toContain('Pesquisar na web');
    expect(container.innerHTML).not.toContain('javascript');
    expect(container.querySelector('.vb-ui-rec-numero')?.textContent).toBe('1.');
    await waitFor(() => expect(container.querySelector('img')?.getAttribute('src')).toBe('blob:image-1'));
    expect(images).toHaveBeenCalledWith('https://img.example/a.png', expect.anything());
    fireEvent.error(container.querySelector('img')!);
    expect(container.querySelector('.vb-ui-rec-inicial')?.textContent).toBe('L');
  });

  it('shows no initials and no links while the look-up runs, and no links without one', async () => {
    let answer: (entries: Recommendation[]) => void = () => {};
    const fetch = () => new Promise<Recommendation[]>((done) => (answer = done));
    const { container } = renderBlock(rec([{ title: fresh('ébano') }]), { fetch });
    expect(container.querySelector('.vb-ui-recs-lista')?.getAttribute('aria-busy')).toBe('true');
    expect(container.querySelector('.vb-ui-rec-imagem.is-a-procurar')).not.toBeNull();
    expect(container.querySelector('.vb-ui-rec-inicial, .vb-ui-rec-link, a')).toBeNull();
    await act(async () => answer([{}]));
    await act(async () => {});
    const offline = renderBlock(rec([{ title: 'ébano' }])).container;
    expect(offline.querySelector('div.vb-ui-rec .vb-ui-rec-inicial')?.textContent).toBe('É');
    expect(offline.querySelector('a, .vb-ui-rec-link')).toBeNull();
  });

  it('asks once more after an answer with nothing to show, then searches the web', async () => {
    vi.useFakeTimers();
    const fetch = vi.fn(async (): Promise<Recommendation[]> => [{ dominio: 'x' }]);
    const { container } = renderBlock(rec([{ title: fresh('Livro') }]), { fetch });
    await act(async () => {});
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(container.querySelector('a')).toBeNull();
    await act(async () => vi.advanceTimersByTime(emptyRetryMs));
    expect(fetch).toHaveBeenCalledTimes(2);
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(fetch).toHaveBeenCalledTimes(2);
    expect(container.querySelector('a .vb-ui-rec-link')?.textContent).toBe('Pesquisar na web');
    expect(container.querySelector('.vb-ui-rec-inicial')).not.toBeNull();
  });

  it('retries a failing look-up three times, then gives up', async () => {
    vi.useFakeTimers();
    const fetch = vi.fn(async (): Promise<Recommendation[]> => {
      throw new Error('offline');
    });
    const { container } = renderBlock(rec([{ title: fresh('Livro') }]), { fetch });
    await act(async () => {});
    for (const [i, pause] of failureRetriesMs.entries()) {
      await act(async () => vi.advanceTimersByTime(pause - 1));
      expect(fetch).toHaveBeenCalledTimes(i + 1);
      await act(async () => vi.advanceTimersByTime(1));
      expect(fetch).toHaveBeenCalledTimes(i + 2);
    }
    await act(async () => vi.advanceTimersByTime(60_000));
    expect(fetch).toHaveBeenCalledTimes(4);
    expect(container.querySelector('.vb-ui-recs-lista')?.hasAttribute('aria-busy')).toBe(false);
    expect(container.querySelector('a.vb-ui-rec .vb-ui-rec-inicial')).not.toBeNull();
  });
});

describe('fetchRecommendations', () => {
  it('shares a look-up by its queries and keeps no failure', async () => {
    const queries = [fresh('a'), fresh('b')];
    const fetch = vi.fn(async () => [{ url: 'https://a.example' }]);
    const first = fetchRecommendations(fetch, queries);
    expect(fetchRecommendations(fetch, [...queries])).toBe(first);
    expect(fetchRecommendations(fetch, [...queries].reverse())).not.toBe(first);
    await first;

    const failing = vi.fn(async (): Promise<Recommendation[]> => {
      throw new Error('x');
    });
    const broken = [fresh('c')];
    await expect(fetchRecommendations(failing, broken)).rejects.toThrow('x');
    expect(await fetchRecommendations(fetch, broken)).toEqual([{ url: 'https://a.example' }]);
    expect(failing).toHaveBeenCalledTimes(1);
    expect(fetch).toHaveBeenCalledTimes(3);
  });

  it('leaves a newer look-up of the same queries in place when an older one fails', async () => {
    const queries = [fresh('d')];
    let fail: (error: Error) => void = () => {};
    const older = fetchRecommendations(() => new Promise((_, reject) => (fail = reject)), queries);
    await Promise.resolve();
    forgetLookup(queries, older);
    const newer = fetchRecommendations(async () => [], queries);
    fail(new Error('tarde'));
    await expect(older).rejects.toThrow('tarde');
    expect(fetchRecommendations(async () => [{}], queries)).toBe(newer);
  });

  it('keeps the sixty latest look-ups', async () => {
    const fetch = vi.fn(async () => []);
    const first = [fresh('e')];
    const lookup = fetchRecommendations(fetch, first);
    for (let i = 0; i < 59; i++) fetchRecommendations(fetch, [fresh('f')]);
    expect(fetchRecommendations(fetch, first)).toBe(lookup);
    fetchRecommendations(fetch, [fresh('g')]);
    expect(fetchRecommendations(fetch, first)).not.toBe(lookup);
  });
});
