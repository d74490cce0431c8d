import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { FakeService, jsonResponse } from '../../test/fake-service';
import { matchesSearch, metaLine, sizeText, type LibraryDocument } from './library';
import { LibraryPage } from './LibraryPage';

const doc = (fields: Partial<LibraryDocument> = {}): LibraryDocument => ({
  id: 'd1',
  title: 'Relatório anual',
  fileAsset: { fileName: 'relatorio.pdf', bytes: 2048 },
  status: 'ready',
  chunkCount: 12,
  createdAt: '2026-03-04T10:00:00Z',
  ...fields,
});

describe('library documents', () => {
  it.each([
    [100, '1 KB'],
    [1_048_576, '1024 KB'],
    [1_048_577, '1.0 MB'],
    [5_500_000, '5.2 MB'],
  ])('write %i bytes as %s', (bytes, text) => expect(sizeText(bytes)).toBe(text));

  it('find by file name and count excerpts only when indexed', () => {
    expect(matchesSearch(doc(), 'PDF')).toBe(true);
    expect(matchesSearch(doc(), 'folha')).toBe(false);
    expect(metaLine(doc({ status: 'embedding' }))).not.toContain('excertos');
    expect(metaLine(doc())).toMatch(/^2 KB · 12 excertos · /);
  });

  it('arms one document at a time, disarms after 3 s, and deletes on the second press', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const service = new FakeService()
      .on('GET', '/api/documents', () => jsonResponse({ documents: [doc(), doc({ id: 'd2', title: 'Outro' })] }))
      .on('DELETE', '/api/documents', () => new Response(null, { status: 204 }));
    vi.stubGlobal('fetch', service.fetch);
    const shell = { activePath: '/library', user: { name: null, email: 'a@b' }, onNavigate: () => {}, onSignOut: () => {} };
    render(<LibraryPage serverUrl="http://fake.service" token="t" onUnauthorized={() => {}} onOpenConversation={() => {}} shell={shell} />);
    await screen.findByText('2 documentos');
    const deleteButtons = () => [...document.querySelectorAll<HTMLButtonElement>('.vb-lib-item button')];
    const buttons = () => deleteButtons().map((b) => b.textContent);
    fireEvent.click(deleteButtons()[0]);
    fireEvent.click(deleteButtons()[1]);
    expect(buttons()).toEqual(['Apagar', 'Apagar mesmo?']);
    await act(async () => vi.advanceTimersByTime(3100));
    expect(buttons()).toEqual(['Apagar', 'Apagar']);
    fireEvent.click(deleteButtons()[0]);
    fireEvent.click(deleteButtons()[0]);
    await screen.findByText('1 documentos');
    expect(service.requests.find((r) => r.method === 'DELETE')?.body).toEqual({ id: 'd1' });
  });
});
