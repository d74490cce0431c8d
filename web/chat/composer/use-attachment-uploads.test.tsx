import { act, renderHook } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { TransportProvider } from '../../app/providers';
import { FakeService, FakeTransport, jsonResponse } from '../../test/fake-service';
import { useAttachmentUploads } from './use-attachment-uploads';

function image(name: string): File {
  return new File(['x'], name, { type: 'image/png' });
}

// Uploads answer with the file's name as the record's id; "falha.png" is refused.
function setup() {
  const service = new FakeService().on('POST', '/api/files/upload', (request) => {
    const file = (request.body as FormData).get('file') as File;
    if (file.name === 'falha.png') return jsonResponse({ error: 'Recusado.' }, { status: 400 });
    return jsonResponse({ attachment: { id: file.name, fileName: file.name, mediaType: file.type } });
  });
  let made = 0;
  URL.createObjectURL = vi.fn(() => `blob:${++made}`);
  URL.revokeObjectURL = vi.fn();
  const onError = vi.fn();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <TransportProvider transport={new FakeTransport(service)}>{children}</TransportProvider>
  );
  const hook = renderHook(() => useAttachmentUploads({ supportsVision: true, onError }), { wrapper });
  return { ...hook, onError, revoked: () => vi.mocked(URL.revokeObjectURL).mock.calls.map(([url]) => url) };
}

describe('image previews', () => {
  // The test document has no object URLs of its own.
  afterEach(() => {
    Reflect.deleteProperty(URL, 'createObjectURL');
    Reflect.deleteProperty(URL, 'revokeObjectURL');
  });

  it('follow an upload to its record, and are revoked when it fails, is removed or is sent', async () => {
    const { result, onError, revoked } = setup();
    await act(() => result.current.addFiles([image('a.png'), image('falha.png'), image('b.png'), image('c.png')]));
    expect(result.current.previews).toEqual({ 'a.png': 'blob:1', 'b.png': 'blob:3', 'c.png': 'blob:4' });
    expect(revoked()).toEqual(['blob:2']);
    expect(onError).toHaveBeenLastCalledWith('Recusado.');

    act(() => result.current.remove('b.png'));
    expect(revoked()).toEqual(['blob:2', 'blob:3']);
    act(() => result.current.clearSent(result.current.attachments));
    expect(revoked()).toEqual(['blob:2', 'blob:3', 'blob:1', 'blob:4']);
    expect(result.current.previews).toEqual({});
    expect(result.current.attachments).toEqual([]);
  });
});
