import { describe, expect, it } from 'vitest';
import { safeResultLinks } from './result-links';

describe('safeResultLinks', () => {
  it.each([
    ['a plain https link shows its host', '[Loja](https://loja.example/a)', '[Loja](https://loja.example/a) (loja.example)'],
    ['a link whose text names another domain shows the real host', '[banco.pt](https://phish.example/x)', '[phish.example](https://phish.example/x) (phish.example)'],
    ['a subdomain of the named domain keeps its text', '[loja.example](https://www.loja.example)', '[loja.example](https://www.loja.example) (www.loja.example)'],
    ['a numeric host is code, not a link', '[Loja](https://10.0.0.1/a)', 'Loja (`https://10.0.0.1/a`)'],
    ['plain http is code', '[Loja](http://loja.example)', 'Loja (`http://loja.example`)'],
    ['another scheme loses the link', '[clica](javascript:void0) aqui', 'clica aqui'],
    ['a bare doubtful address becomes code, its full stop kept', 'Vê http://loja.example/a.', 'Vê `http://loja.example/a`.'],
    ['a bare punycode address becomes code', 'em https://xn--lja-ula.example hoje', 'em `https://xn--lja-ula.example` hoje'],
    ['a bare https address stays', 'em https://loja.example hoje', 'em https://loja.example hoje'],
    ['credentials in an address make it code', '[x](https://a:b@loja.example)', 'x (`https://a:b@loja.example`)'],
  ])('%s', (_name, input, output) => {
    expect(safeResultLinks(input)).toBe(output);
  });
});
