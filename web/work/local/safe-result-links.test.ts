import { describe, expect, it } from 'vitest';
import { safeResultLinks } from './safe-result-links';
import { taskAddresses } from './task-addresses';

describe('safeResultLinks', () => {
  it.each([
    ['a plain link gets its host', '[Loja](https://loja.example/p)', '[Loja](https://loja.example/p) (loja.example)'],
    ['a text naming another domain shows the real host', '[banco.pt](https://evil.example/login)', '[evil.example](https://evil.example/login) (evil.example)'],
    ['a parent domain in the text is fine', '[loja.example](https://www.loja.example/)', '[loja.example](https://www.loja.example/) (www.loja.example)'],
    ['an empty text shows the host', '[ ](https://loja.example/)', '[loja.example](https://loja.example/) (loja.example)'],
    ['an IP host is code, not a link', '[Painel](https://10.0.0.1/admin)', 'Painel (`https://10.0.0.1/admin`)'],
    ['plain http is doubtful', '[Site](http://loja.example/)', 'Site (`http://loja.example/`)'],
    ['credentials are doubtful', '[Site](https://ana:x@loja.example/)', 'Site (`https://ana:x@loja.example/`)'],
    ['punycode is doubtful', '[Site](https://xn--bnco-ora.example/)', 'Site (`https://xn--bnco-ora.example/`)'],
    ['another scheme leaves only the text', '[clica](javascript:alert(1)) e [mail](mailto:a@b.example)', 'clica e mail'],
    ['angle brackets and a title', '[Loja](<https://loja.example/a b> "título")', '[Loja](<https://loja.example/a b>) (loja.example)'],
    ['a bare doubtful address becomes code', 'Vê http://1.2.3.4/x.', 'Vê `http://1.2.3.4/x`.'],
    ['an IPv6 host', '[local](https://[::1]/a)', 'local (`https://[::1]/a`)'],
    ['a bare good address stays', 'Vê https://loja.example/x.', 'Vê https://loja.example/x.'],
    ['an address already in code stays', 'usa `http://1.2.3.4/`', 'usa `http://1.2.3.4/`'],
  ])('%s', (_case, text, expected) => {
    expect(safeResultLinks(text)).toBe(expected);
  });
});

describe('taskAddresses', () => {
  it.each([
    ['only http addresses', 'vê http://a.example e http://b.example', []],
    ['two https addresses, trailing punctuation dropped', 'Compra em https://loja.example/p?x=1). Paga em https://pagar.example].', ['https://loja.example/p?x=1', 'https://pagar.example']],
    ['addresses end at quotes and angle brackets', '"https://a.example/x"<https://b.example>', ['https://a.example/x', 'https://b.example']],
  ])('%s', (_case, text, expected) => {
    expect(taskAddresses(text)).toEqual(expected);
  });
});
