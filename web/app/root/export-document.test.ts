import { describe, expect, it } from 'vitest';
import { documentFileName } from './export-document';

describe('documentFileName', () => {
  it.each([
    ['Relatório: Q1/2025!', 'pdf', 'Relatório Q12025.pdf'],
    ['  ?!  ', 'docx', 'documento.docx'],
    ['notas_de-aula', 'md', 'notas_de-aula.md'],
  ])('names %j as %s', (title, format, name) => {
    expect(documentFileName(title, format)).toBe(name);
  });
});
