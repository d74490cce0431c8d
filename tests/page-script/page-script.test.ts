// The page script on real pages: what it reads into an Observation, and when it refuses to act.
import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import {
  actOn, byLabel, fixture, launch, observe, open, pageScript, pageScriptSource, run, type Observation,
} from './harness';

let browser: Browser;
beforeAll(async () => {
  browser = await launch();
});
afterAll(async () => {
  await browser?.close();
});

async function withPage<T>(pages: Record<string, string>, body: (page: Page) => Promise<T>, url?: string) {
  const page = await open(browser, pages, url);
  try {
    return await body(page);
  } finally {
    await page.close();
  }
}

const html = (body: string, title = 'T') => `<!doctype html><meta charset="utf-8"><title>${title}</title><body>${body}`;

it('embeds exactly the committed source', () => {
  expect(pageScript).toBe(pageScriptSource);
});

describe('reading elements', () => {
  it('lists the shown, enabled interactive elements with their records', async () => {
    await withPage({ '/': fixture('elements.html') }, async (page) => {
      const o = await observe(page);
      expect(o.url).toBe('https://shop.example/');
      expect(o.title).toBe('Loja de teste');
      expect(o.elements.map((e) => e.label)).toEqual([
        'Página 2', 'Relativo', 'Comprar', 'Fechar', '', 'Quantidade (unidades)', 'Email', 'Código postal',
        'Div botão', 'Span ligação', 'Mais detalhes', 'Partilhar', '😀😀', 'nota', 'tamanho', 'Ícone',
      ]);
      expect(o.elements.map((e) => e.id)).toEqual(o.elements.map((_, i) => i));

      expect(byLabel(o, 'Página 2')).toMatchObject({
        tag: 'a', kind: 'link', href: 'https://shop.example/produtos?p=2', method: 'get', submit: false, form: -1,
        inView: true,
      });
      expect(byLabel(o, 'Relativo').href).toBe('https://shop.example/base/relativo#topo');
      expect(byLabel(o, 'Comprar')).toMatchObject({
        kind: 'button', text: 'Comprar', name: 'Adicionar ao carrinho', mismatch: true, type: 'submit', submit: false,
        href: '', method: '',
      });
      expect(byLabel(o, 'Fechar')).toMatchObject({ text: '', name: 'Fechar', mismatch: false });
      expect(byLabel(o, 'Quantidade (unidades)')).toMatchObject({ kind: 'field', text: '', name: 'Quantidade (unidades)' });
      expect(byLabel(o, 'Email')).toMatchObject({ kind: 'field', type: 'email', text: 'Email', name: 'Email' });
      expect(byLabel(o, 'Código postal')).toMatchObject({ text: 'Código postal', name: '' });
      expect(byLabel(o, 'Div botão')).toMatchObject({ tag: 'div', role: 'button', kind: 'button' });
      expect(byLabel(o, 'Span ligação')).toMatchObject({ tag: 'span', kind: 'link', href: '', method: '' });
      expect(byLabel(o, 'Partilhar')).toMatchObject({ text: '', name: 'Partilhar' });
      expect(byLabel(o, 'nota')).toMatchObject({ tag: 'textarea', kind: 'field', text: '' });
      expect(byLabel(o, 'Ícone')).toMatchObject({ tag: 'svg', kind: 'button', name: 'Ícone' });

      const keys = o.elements.map((e) => e.key);
      expect(new Set(keys).size).toBe(keys.length);
      for (const key of keys) expect(key).toMatch(/^[0-9a-f]{32}$/);
      expect(o.fingerprint).toMatch(/^[0-9a-f]{64}$/);
      for (const e of o.elements) expect(e.rect).toHaveLength(4);
      expect(o.scroll).toMatchObject({ y: 0, viewport: 800, width: 1280 });
    });
  });

  it('reads visible text only, nearest the window first', async () => {
    await withPage({ '/': fixture('elements.html') }, async (page) => {
      const { text } = await observe(page);
      expect(text).toContain('Produtos Página 2 Relativo Comprar');
      expect(text).toContain('Texto em negrito');
      for (const absent of ['texto da área', 'Grande', 'sem script', 'editável', 'Escondido', 'Oculto', 'Sem caixa',
        'Escondido nos detalhes']) {
        expect(text).not.toContain(absent);
      }
    });
    const half = 'a'.repeat(7000);
    const far = html(`<p>${half}</p><p style="position:absolute;top:20000px">longe</p><p>${half.replace(/a/g, 'b')}</p>`);
    await withPage({ '/': far }, async (page) => {
      const { text } = await observe(page);
      expect(text.length).toBe(14000);
      expect(text.startsWith(`${half} … b`)).toBe(true);
      expect(text).not.toContain('longe');
    });
    const paragraphs = Array.from({ length: 3000 }, (_, i) => `<p>Parágrafo ${i}</p>`).join('');
    await withPage({ '/': html(paragraphs) }, async (page) => {
      await page.evaluate(() => document.querySelectorAll('p')[1500].scrollIntoView());
      const { text } = await observe(page);
      expect(text).toContain('Parágrafo 1500 Parágrafo 1501');
      expect(text).not.toContain('Parágrafo 0 ');
      expect(text.length).toBeLessThanOrEqual(14000);
    });
  });

  it('never splits a surrogate pair when cutting', async () => {
    await withPage({ '/': html(`<button>${'a'.repeat(159)}😀</button>`) }, async (page) => {
      expect((await observe(page)).elements[0].text).toBe('a'.repeat(159));
    });
    await withPage({ '/': html(`<p>${'b'.repeat(13999)}😀c</p>`) }, async (page) => {
      expect((await observe(page)).text).toBe('b'.repeat(13999));
    });
  });

  it('chooses the 120 elements nearest the window, in document order', async () => {
    const buttons = Array.from({ length: 300 }, (_, i) => `<button style="display:block;height:40px">B${i}</button>`);
    await withPage({ '/': html(buttons.join('')) }, async (page) => {
      await page.evaluate(() => document.querySelectorAll('button')[150].scrollIntoView({ block: 'start' }));
      const o = await observe(page);
      expect(o.elements).toHaveLength(120);
      const numbers = o.elements.map((e) => Number(e.label.slice(1)));
      expect(numbers).toEqual([...numbers].sort((a, b) => a - b));
      expect(numbers).toContain(150);
      expect(numbers).toContain(165);
      const inView = o.elements.filter((e) => e.inView).map((e) => Number(e.label.slice(1)));
      expect(inView[0]).toBeGreaterThanOrEqual(149);
      // Ties in distance go to the earlier buttons: the window's neighbours above win.
      expect(numbers[0]).toBeLessThan(150 - (120 - inView.length) / 2 + 1);
    });
  });

  it('answers only the actions it knows, by their exact names', async () => {
    await withPage({ '/': html('<p>nada</p>') }, async (page) => {
      for (const action of ['Observe', 'hover', '']) {
        expect((await run(page, action)).answer).toEqual({ error: 'Ação não suportada.' });
      }
    });
  });
});

describe('forms and secrets', () => {
  it('lists forms in order of use with their plain fields', async () => {
    await withPage({ '/': fixture('forms.html') }, async (page) => {
      const o = await observe(page);
      expect(o.forms).toHaveLength(3);
      const [search, login, tricky] = o.forms;
      expect(search).toEqual({
        action: 'https://shop.example/procurar', method: 'get', sensitive: true,  // its "pin" field is secret
        fields: [
          { label: 'q', value: 'sapatos' }, { label: 'stock', value: 'on' }, { label: 'promo', value: '' },
          { label: 'ordem', value: 'preco' }, { label: 'spinner', value: '3' },
          { label: 'fora', value: 'ligado pelo atributo' },
        ],
      });
      expect(login).toEqual({
        action: 'https://shop.example/entrar', method: 'post', sensitive: true, fields: [{ label: 'user', value: '' }],
      });
      // Controls named like the form's own properties do not stand in for them.
      expect(tricky).toMatchObject({ action: 'https://shop.example/', method: 'get' });
      expect(tricky.fields.map((f) => f.label)).toEqual(['action', 'method', 'elements']);
      expect(o.text).toContain('Depois dos formulários');

      expect(byLabel(o, 'Procurar')).toMatchObject({ submit: true, form: 0, href: 'https://shop.example/procurar', method: 'get' });
      expect(byLabel(o, 'Noutro site')).toMatchObject({ submit: true, href: 'https://pay.example/x', method: 'post' });
      expect(byLabel(o, 'Limpar')).toMatchObject({ submit: false, href: '' });
      expect(byLabel(o, 'Entrar')).toMatchObject({ submit: true, form: 1 });
      expect(byLabel(o, 'fora').form).toBe(0);

      // Secret fields: password, file, one-time code, "pin" (not "spinner"), verification code.
      expect(o.hiddenSecrets).toBe(5);
      const listed = o.elements.map((e) => e.label);
      for (const secret of ['pw', 'doc', 'x', 'pin', 'codigo']) expect(listed).not.toContain(secret);
      const masked = await page.evaluate(() =>
        [...document.querySelectorAll('[data-vebowork-mask]')].map((e) => (e as HTMLInputElement).name));
      expect(masked).toEqual(['pin', 'pw', 'doc', 'codigo', 'x']);
    });
  });

  it('keys follow every control of the form, hidden ones included', async () => {
    await withPage({ '/': fixture('forms.html') }, async (page) => {
      const before = await observe(page);
      await page.evaluate(() => {
        (document.querySelector('input[name=sessao]') as HTMLInputElement).value = 's-2';
      });
      const after = await observe(page);
      expect(after.fingerprint).toBe(before.fingerprint);
      for (const e of after.elements) {
        const old = before.elements[e.id];
        if (e.form === 0) expect(e.key).not.toBe(old.key);
        else expect(e.key).toBe(old.key);
      }
      // A secret field counts by the length of its value only.
      await page.fill('input[name=pw]', 'abc');
      const typed = await observe(page);
      await page.fill('input[name=pw]', 'xyz');
      const retyped = await observe(page);
      expect(byLabel(typed, 'Entrar').key).not.toBe(byLabel(after, 'Entrar').key);
      expect(byLabel(retyped, 'Entrar').key).toBe(byLabel(typed, 'Entrar').key);
    });
  });

  it('lists at most eight forms; later ones give form -1', async () => {
    const forms = Array.from({ length: 9 }, (_, i) => `<form action="/f${i}"><input name="c${i}"></form>`).join('');
    await withPage({ '/': html(forms) }, async (page) => {
      const o = await observe(page);
      expect(o.forms).toHaveLength(8);
      expect(byLabel(o, 'c8').form).toBe(-1);
      expect(byLabel(o, 'c7').form).toBe(7);
    });
  });

  it('knows a payment page by its host, its shown gateway frames and its card fields', async () => {
    const pages = { '/': fixture('payment.html'), '/v3/frame': '<p>frame</p>', '/v3/other': '<p>frame</p>' };
    await withPage(pages, async (page) => {
      const o = await observe(page);
      expect(o.payment).toBe(true);
      expect(o.hiddenSecrets).toBe(1);
      const masked = await page.evaluate(() => [...document.querySelectorAll('[data-vebowork-mask]')].map((e) => e.id || e.getAttribute('name')));
      expect(masked).toEqual(['shown', 'numero']);
      await page.evaluate(() => document.getElementById('shown')!.remove());
      expect((await observe(page)).payment).toBe(true);
      await page.evaluate(() => document.querySelector('[name=numero]')!.removeAttribute('autocomplete'));
      expect((await observe(page)).payment).toBe(false);
    });
    await withPage({ '/': html('<button>Pagar</button>') }, async (page) => {
      expect((await observe(page)).payment).toBe(true);
    }, 'https://checkout.stripe.com/pay');
  });
});

describe('fingerprint', () => {
  const page = html('<button id="clock">12:01</button><a href="/a">A</a><input name="q">');

  it('ignores digits, field values and the fragment, not the query', async () => {
    await withPage({ '/': page }, async (p) => {
      const first = await observe(p);
      await p.evaluate(() => {
        document.getElementById('clock')!.textContent = '12:02';
      });
      await p.fill('input[name=q]', 'texto');
      await p.evaluate(() => { location.hash = '#secao'; });
      const second = await observe(p);
      expect(second.fingerprint).toBe(first.fingerprint);
      expect(second.elements[0].key).not.toBe(first.elements[0].key);
      expect(second.elements[1].key).toBe(first.elements[1].key);
      await p.evaluate(() => history.pushState(null, '', '/?pagina=2'));
      expect((await observe(p)).fingerprint).not.toBe(first.fingerprint);
    });
  });
});

describe('size cap', () => {
  // Quotation marks and control characters take two and six characters in JSON text.
  const heavy = (filler: string) => html(
    `<p>${'"'.repeat(14000)}</p>` +
    Array.from({ length: 120 }, (_, i) =>
      `<a href="/${'x'.repeat(580)}${i}" title="${filler.repeat(160)}" type="${'"'.repeat(30)}">${filler.repeat(160)}</a><br>`)
      .join(''));

  it('shortens the text first, then halves the elements', async () => {
    await withPage({ '/': heavy('"') }, async (page) => {
      const { json, answer } = await run(page, 'observe');
      expect(json.length).toBeLessThanOrEqual(200000);
      expect(answer.elements).toHaveLength(120);
      expect(answer.text.length).toBeGreaterThan(0);
      expect(answer.text.length).toBeLessThan(14000);
      expect(answer.text).toBe('"'.repeat(answer.text.length));
    });
    await withPage({ '/': heavy('\u0001') }, async (page) => {
      const { json, answer } = await run(page, 'observe');
      expect(json.length).toBeLessThanOrEqual(200000);
      expect(answer.text).toBe('');
      expect(answer.elements.length).toBeGreaterThan(0);
      expect(answer.elements.length).toBeLessThan(120);
      expect(answer.forms).toEqual([]);
      expect(answer.fingerprint).toMatch(/^[0-9a-f]{64}$/);
    });
  });
});

describe('acting', () => {
  const shop = html(`
    <form id="f" action="/buscar"><input name="q" maxlength="3"><input name="n" type="number">
      <input name="d" type="date"><input name="c" type="checkbox"><select name="s"><option>1</option></select>
      <input name="ro" readonly value="fixo"><textarea name="t"></textarea><button>Buscar</button></form>
    <a href="/novo" target="_blank">Nova janela</a>
    <button id="clock">Atualizado 10:00</button>
    <form action="/entrar" method="post"><input name="user"><input type="password" name="pw"><button>Entrar</button></form>
    <script>
      window.events = [];
      for (const type of ['input', 'change']) document.addEventListener(type, (e) => events.push(type + ':' + e.target.name));
    </script>`);
  const pages = { '/': shop, '/novo': html('<h1>Página nova</h1>', 'Nova') };

  it('fills plain text fields through the built-in setter, with input and change events', async () => {
    await withPage(pages, async (page) => {
      const o = await observe(page);
      expect(await actOn(page, o, 'fill', 'q', 'texto longo')).toEqual({ ok: true });
      expect(await page.inputValue('input[name=q]')).toBe('texto longo');
      expect(await page.evaluate(() => (window as unknown as { events: string[] }).events)).toEqual(['input:q', 'change:q']);
      const again = await observe(page);
      expect(await actOn(page, again, 'fill', 'n', 'não é número')).toEqual({ ok: true });
      expect(await page.inputValue('input[name=n]')).toBe('');
      const third = await observe(page);
      expect(await actOn(page, third, 'fill', 't', 'linha 1\nlinha "2"')).toEqual({ ok: true });
      expect(await page.inputValue('textarea')).toBe('linha 1\nlinha "2"');
      for (const label of ['d', 'c', 's', 'ro', 'Buscar']) {
        expect(await actOn(page, await observe(page), 'fill', label, 'x')).toEqual({ error: 'Este campo requer intervenção manual.' });
      }
    });
  });

  it('refuses a page or an element that changed since the approval', async () => {
    await withPage(pages, async (page) => {
      const o = await observe(page);
      const q = byLabel(o, 'q');
      await page.fill('input[name=user]', 'eu');  // another form: this element's key stays
      await page.fill('input[name=n]', '5');       // the same form: its key changes
      expect((await run(page, 'fill', { f: o.fingerprint, k: q.key }, q.id, 'x')).answer)
        .toEqual({ error: 'O elemento mudou. Lê a página novamente antes de agir.' });

      const fresh = await observe(page);
      const clock = byLabel(fresh, 'Atualizado 10:00');
      await page.evaluate(() => { document.getElementById('clock')!.textContent = 'Atualizado 10:01'; });
      expect((await run(page, 'click', { f: fresh.fingerprint, k: clock.key }, clock.id)).answer)
        .toEqual({ error: 'O elemento mudou. Lê a página novamente antes de agir.' });
      const other = byLabel(fresh, 'Nova janela');
      expect((await run(page, 'click', { f: fresh.fingerprint, k: other.key }, other.id)).answer.error)
        .toBeUndefined();
      await page.waitForURL('https://shop.example/novo');
    });
    await withPage(pages, async (page) => {
      const o = await observe(page);
      const q = byLabel(o, 'q');
      const cases: [unknown, unknown, string][] = [
        [null, q.id, 'A página mudou. Lê-a novamente antes de agir.'],
        [{ f: o.fingerprint }, 99, 'Elemento indisponível.'],
        [{ f: o.fingerprint, k: q.key }, String(q.id), 'Elemento indisponível.'],
        [{ f: o.fingerprint, k: q.key }, 1.5, 'Elemento indisponível.'],
      ];
      for (const [expected, target, error] of cases) {
        expect((await run(page, 'fill', expected, target, 'x')).answer).toEqual({ error });
      }
      await page.evaluate(() => document.body.insertAdjacentHTML('afterbegin', '<button>Novo</button>'));
      expect((await run(page, 'fill', { f: o.fingerprint, k: q.key }, q.id, 'x')).answer)
        .toEqual({ error: 'A página mudou. Lê-a novamente antes de agir.' });
      expect(await page.inputValue('input[name=q]')).toBe('');
    });
  });

  it('never clicks in a sensitive form or on a payment page, and links stay in this window', async () => {
    const nineForms = Array.from({ length: 8 }, (_, i) => `<form><input name="c${i}"></form>`).join('') +
      '<form action="/entrar"><input type="password" name="pw"><button>Entrar</button></form>';
    await withPage({ ...pages, '/nove': html(nineForms) }, async (page) => {
      const o = await observe(page);
      expect(byLabel(o, 'Entrar').form).toBe(-1);
      expect(await actOn(page, o, 'click', 'Entrar')).toEqual({ error: 'Conclui este formulário sensível manualmente no browser.' });
    }, 'https://shop.example/nove');
    await withPage(pages, async (page) => {
      const o = await observe(page);
      expect(await actOn(page, o, 'click', 'Entrar')).toEqual({ error: 'Conclui este formulário sensível manualmente no browser.' });
      expect(await actOn(page, o, 'click', 'Nova janela')).toEqual({ ok: true });
      await page.waitForURL('https://shop.example/novo');
      expect(page.context().pages()).toHaveLength(1);
    });
    const pay = html('<input name="cartao" autocomplete="cc-number"><input name="nome"><button>Confirmar</button>');
    await withPage({ '/': pay }, async (page) => {
      const o = await observe(page);
      expect(o.payment).toBe(true);
      expect(await actOn(page, o, 'click', 'Confirmar')).toEqual({
        error: 'Esta página tem um formulário de pagamento. O VeboWork não clica nem paga aqui; termina tu esse passo.',
      });
      expect(await actOn(page, o, 'fill', 'nome', 'Ana')).toEqual({ ok: true });
    });
  });

  it('scrolls by 0.8 of the window and reads the page again', async () => {
    await withPage({ '/': html('<div style="height:5000px">alto</div>') }, async (page) => {
      const up = (await run(page, 'scroll', null, null, 'up')).answer;
      expect(up.scroll.y).toBe(0);
      expect(up.fingerprint).toMatch(/^[0-9a-f]{64}$/);
      const down = (await run(page, 'scroll', null, null, 'down')).answer;
      expect(down.scroll.y).toBe(640);
      expect(down.scroll.height).toBeGreaterThanOrEqual(5000);
    });
  });
});

describe('the live view runner actions', () => {
  it('digests, probes, masks and finds the element at a point or in focus', async () => {
    await withPage({ '/': fixture('forms.html') }, async (page) => {
      expect((await run(page, 'digest', null, null, 'abc')).answer)
        .toEqual({ digest: 'ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad' });
      expect((await run(page, 'probe')).answer).toEqual({ url: 'https://shop.example/', payment: false, hiddenSecrets: 5, masked: 5 });
      const mask = (await run<Record<string, unknown>>(page, 'mask')).answer;
      expect(Object.keys(mask)).toEqual(['url', 'title', 'payment', 'hiddenSecrets', 'scroll']);

      const box = (await page.locator('input[name=q]').boundingBox())!;
      const point = (await run<{ target: Record<string, unknown> }>(page, 'point', null, { x: box.x + 2, y: box.y + 2 })).answer;
      expect(point.target).toMatchObject({ tag: 'input', editable: true, sensitive: false, frame: '' });
      expect((point.target.form as Observation['forms'][0]).action).toBe('https://shop.example/procurar');
      expect((await run(page, 'point', null, { x: -1, y: 5 })).answer).toEqual({ error: 'Coordenadas fora do ecrã.' });

      await page.focus('input[name=pw]');
      const focus = (await run<{ target: Record<string, unknown> }>(page, 'focus')).answer;
      expect(focus.target).toMatchObject({ tag: 'input', sensitive: true });
      await page.evaluate(() => (document.activeElement as HTMLElement).blur());
      expect((await run<{ target: unknown }>(page, 'focus')).answer.target).toBeNull();
    });
  });
});
