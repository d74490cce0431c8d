import { describe, expect, it } from 'vitest';
import { hostOf, isWebAddress, shortUrl } from './urls';

describe('shortUrl', () => {
  it.each([
    ['host and path that fit', 'https://www.loja.example/produtos/', 38, 'loja.example/produtos'],
    ['the root of a site', 'https://www.loja.example/', 38, 'loja.example'],
    ['the middle dropped for the last segment', 'https://loja.example/a/b/c/auscultadores', 30, 'loja.example/…/auscultadores'],
    ['a single long segment cut', 'https://loja.example/auscultadores-sem-fios-baratos', 30, 'loja.example/…/auscultadores…'],
    ['a last segment cut to what is left', 'https://loja.example/x/auscultadores-sem-fios-baratos', 30, 'loja.example/…/auscultadores…'],
    ['at least four characters of the segment', 'https://um-nome-de-site-muito-comprido.example/x/pagina', 20, 'um-nome-de-site-muito-comprido.example/…/pagi…'],
    ['the port kept', 'http://127.0.0.1:3100/a', 38, '127.0.0.1:3100/a'],
    ['text that is no address, cut', 'não é um endereço mas é longo demais', 20, 'não é um endereço m…'],
    ['short text that is no address', 'sem endereço', 20, 'sem endereço'],
  ])('%s', (_case, url, max, expected) => {
    expect(shortUrl(url, max)).toBe(expected);
  });
});

describe('hostOf', () => {
  it.each([
    ['https://www.loja.example/a?b=1', 'loja.example'],
    ['https://sub.loja.example', 'sub.loja.example'],
    ['loja.example/caminho', 'loja.example'],
    ['https://[não]/x', '[não]'],
  ])('%s', (url, expected) => {
    expect(hostOf(url)).toBe(expected);
  });
});

describe('isWebAddress', () => {
  it.each([
    ['https://a.example', true],
    ['http://a.example/x', true],
    ['javascript:alert(1)', false],
    ['data:text/html,<b>x</b>', false],
    ['file:///etc/passwd', false],
    ['//a.example', false],
    [42, false],
  ])('%s', (url, expected) => {
    expect(isWebAddress(url)).toBe(expected);
  });
});
