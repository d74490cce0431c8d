// How the connectors page talks to the service: JSON bodies out, tolerant JSON bodies in.

export const jsonPost = (method: string, body?: unknown): RequestInit =>
  body === undefined ? { method } : { method, headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) };

// A reply's JSON object, or an empty one when the body is not an object or not JSON at all.
export async function bodyOf<T>(response: Response): Promise<T> {
  try {
    const body: unknown = await response.json();
    return (body && typeof body === 'object' ? body : {}) as T;
  } catch {
    return {} as T;
  }
}

// The path of one connected server.
export const serverPath = (id: string) => `/api/mcp/${encodeURIComponent(id)}`;
