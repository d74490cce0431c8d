import { describe, expect, it } from 'vitest';
import { json, serviceForTests } from './support.ts';

const h = serviceForTests({ fixedNow: Date.parse('2026-03-02T10:00:00Z') });

interface ListedFile {
  id: string;
  nome: string;
  url: string;
  tamanho: number;
  origem: string;
  naBiblioteca: boolean;
  previa: { pdf: string | null; paginas: string[] };
  largura?: number;
}

async function taskWithFiles(files: unknown[]) {
  const made = await json<{ task: { id: string }; sessionId: string }>(
    h.post('/api/work/tasks', { goal: 'Faz um relatório', url: 'https://a.pt', sites: [], brand: 'lirvo', requestId: 'r1', chat: true }),
  );
  const { events } = await json<{ events: Record<string, unknown>[] }>(h.control(`work/tasks/${made.task.id}/files`, { files }));
  const list = async () => (await json<{ ficheiros: ListedFile[] }>(h.api(`/api/work/sessions/${made.sessionId}/files`))).ficheiros;
  return { events, ficheiros: await list(), list };
}

describe('task files', () => {
  it('announces each file and lists it with its previews', async () => {
    const { events, ficheiros } = await taskWithFiles([
      { nome: 'grafico.png', mime: 'image/png', largura: 40, altura: 30 },
      { nome: 'relatorio.docx', mime: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document', texto: 'Conclusões', paginas: 5, pdf: true, origem: 'sandbox' },
    ]);
    expect(events.map((e) => [e.tipo, e.nome, e.paginas, e.pdf, e.largura])).toEqual([
      ['ficheiro', 'grafico.png', undefined, undefined, 40],
      ['ficheiro', 'relatorio.docx', 5, true, undefined],
    ]);
    const [image, report] = ficheiros;
    expect(image).toMatchObject({ largura: 40, altura: 30, previa: { pdf: null, paginas: [`${image.url}/preview/1`] } });
    expect(report).toMatchObject({ origem: 'sandbox', tamanho: 11, previa: { pdf: `${report.url}/preview/pdf` } });
    expect(report.previa.paginas).toHaveLength(3);

    const png = await h.api(image.previa.paginas[0]);
    const bytes = Buffer.from(await png.arrayBuffer());
    expect([png.headers.get('content-type'), bytes.readUInt32BE(16), bytes.readUInt32BE(20)]).toEqual(['image/png', 40, 30]);
    const pdf = await h.api(report.previa.pdf!);
    expect([pdf.headers.get('content-type'), (await pdf.text()).slice(0, 5)]).toEqual(['application/pdf', '%PDF-']);
    expect((await h.api(`${report.url}/preview/4`)).status).toBe(404);
  });

  it('saves a file to the library, where it is listed', async () => {
    const { ficheiros, list } = await taskWithFiles([{ nome: 'notas.md', mime: 'text/markdown', texto: '# Notas' }]);
    expect(ficheiros[0].naBiblioteca).toBe(false);
    expect((await h.post(`/api/work/files/${ficheiros[0].id}/biblioteca`, undefined)).status).toBe(200);
    const { documents } = await json<{ documents: { title: string }[] }>(h.api('/api/documents'));
    expect(documents.map((d) => d.title)).toEqual(['notas.md']);
    expect((await list())[0].naBiblioteca).toBe(true);
  });

  it('serves site icons without a credential, and none for a site without one', async () => {
    const icon = await fetch(`${h.service.url}/api/favicon?domain=loja.example`);
    expect([icon.status, icon.headers.get('content-type')]).toEqual([200, 'image/svg+xml']);
    expect((await fetch(`${h.service.url}/api/favicon?domain=sem-icone.example`)).status).toBe(404);
  });

  it('serves a heavy icon as set: a PNG header, then zeros, with or without its length', async () => {
    for (const declared of [true, false]) {
      await h.control('favicons-pesados', { bytes: 3 * 1024 * 1024, holdMs: 0, declared });
      const icon = await fetch(`${h.service.url}/api/favicon?domain=fonte-1.pesado.example`);
      expect(icon.headers.get('content-length')).toBe(declared ? String(3 * 1024 * 1024) : null);
      const bytes = Buffer.from(await icon.arrayBuffer());
      expect([bytes.length, bytes.subarray(1, 4).toString()]).toEqual([3 * 1024 * 1024, 'PNG']);
    }
  });
});
