import { describe, expect, it } from 'vitest';
import { normaliseWorkEvent, type WorkEvent } from '../../client/task-records';
import { canPreview, fileFromEvent, mergeFiles, normaliseWorkFile, type WorkFile } from './task-files';

const event = (fields: Record<string, unknown>, seq = 1): WorkEvent =>
  normaliseWorkEvent({ seq, tipo: 'ficheiro', em: '2026-03-02T10:00:00Z', ...fields })!;

describe('fileFromEvent', () => {
  it.each([
    ['a document without pages', { id: 'f1', nome: 'a.csv', mime: 'text/csv', tamanho: 12 }, { url: '/api/work/files/f1', tamanho: 12, previa: { pdf: null, paginas: [] } }],
    [
      'pages cut to three, and a PDF rendering',
      { id: 'f 2', nome: 'r.docx', paginas: 5, pdf: true },
      { url: '/api/work/files/f%202', previa: { pdf: '/api/work/files/f%202/preview/pdf', paginas: ['1', '2', '3'].map((n) => `/api/work/files/f%202/preview/${n}`) } },
    ],
    ['an image shows its first preview', { id: 'f3', mime: 'image/png', largura: 800, altura: 600 }, { previa: { pdf: null, paginas: ['/api/work/files/f3/preview/1'] }, largura: 800, altura: 600 }],
    ['defaults', { id: 'f5' }, { nome: 'Ficheiro', tamanho: 0, origem: 'servidor', sha256: '', naBiblioteca: false, criadoEm: '2026-03-02T10:00:00Z', tarefa: null, sessaoId: 's1' }],
    ['a file of the task’s computer', { id: 'f6', origem: 'sandbox', tarefa: 't1' }, { origem: 'sandbox', tarefa: 't1' }],
  ])('%s', (_case, fields, expected) => {
    expect(fileFromEvent(event(fields), 's1')).toMatchObject(expected);
  });

  it('makes nothing of another event or of a file without id, and keeps sizes only in pairs', () => {
    expect(fileFromEvent(event({ tipo: 'passo', id: 'x' }), 's1')).toBeNull();
    expect(fileFromEvent(event({ nome: 'sem id' }), 's1')).toBeNull();
    // One size alone gives no shape.
    expect(fileFromEvent(event({ id: 'f4', mime: 'image/png', largura: 800 }), 's1')).not.toHaveProperty('largura');
  });
});

describe('mergeFiles', () => {
  const loaded = [normaliseWorkFile({ id: 'f1', nome: 'lista.csv', tarefa: 't1', url: '/api/work/files/f1' }, 's1')!];
  it.each([
    ['a file already loaded adds nothing', [event({ id: 'f1', nome: 'outro nome' })], ['f1']],
    ['a new file follows the loaded ones', [event({ id: 'f2', tarefa: 't1' })], ['f1', 'f2']],
    ['a file of the whole session is shown', [event({ id: 'f3' })], ['f1', 'f3']],
    ['a file of another task is left out', [event({ id: 'f4', tarefa: 't2' })], ['f1']],
    ['one event twice counts once', [event({ id: 'f5' }, 1), event({ id: 'f5' }, 2)], ['f1', 'f5']],
  ])('%s', (_case, events, ids) => {
    expect(mergeFiles(loaded, events, 's1', 't1').map((file: WorkFile) => file.id)).toEqual(ids);
  });
});

describe('normaliseWorkFile', () => {
  it('reads the service’s entry, keeping only path strings for previews', () => {
    const file = normaliseWorkFile({ id: 7, nome: 'r.pdf', mime: 'application/pdf', previa: { pdf: '/api/work/files/7/preview/pdf', paginas: ['/p/1', 3, ''] }, naBiblioteca: true }, 's1')!;
    expect(file).toMatchObject({ id: '7', url: '/api/work/files/7', previa: { pdf: '/api/work/files/7/preview/pdf', paginas: ['/p/1'] }, naBiblioteca: true });
    expect(canPreview(file)).toBe(true);
    expect(normaliseWorkFile({ nome: 'sem id' }, 's1')).toBeNull();
    expect(canPreview(normaliseWorkFile({ id: 'z', mime: 'application/zip' }, 's1')!)).toBe(false);
  });
});
