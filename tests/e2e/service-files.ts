// Files of a test user on the stand-in service: uploaded as the page would upload them.
import { serviceUrl } from './harness';

// The attachment's id.
export async function upload(token: string, name: string, mediaType: string, bytes: Buffer | string): Promise<string> {
  const form = new FormData();
  form.append('file', new Blob([bytes], { type: mediaType }), name);
  const response = await fetch(`${serviceUrl}/api/files/upload`, { method: 'POST', headers: { authorization: `Bearer ${token}` }, body: form });
  return ((await response.json()) as { attachment: { id: string } }).attachment.id;
}
