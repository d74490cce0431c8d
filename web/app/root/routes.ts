// The application's paths: held in the root's memory, never in the web view's history.

// With "/chat" and "/chat/<id>", the paths the application shows itself.
export const appRoutes: ReadonlySet<string> = new Set(['/settings', '/help', '/library', '/profile', '/code', '/work']);

export const chatRoutes: ReadonlySet<string> = new Set(['/chat', '/work', '/help']);

// A path and its fragment: "/settings#aparencia" → ["/settings", "aparencia"].
export function splitFragment(path: string): [string, string | null] {
  const at = path.indexOf('#');
  return at < 0 ? [path, null] : [path.slice(0, at), path.slice(at + 1)];
}

export function activePathOf(path: string): string {
  return splitFragment(path)[0];
}

// The conversation of "/chat/<id>", without a message anchor; null for any other path.
export function conversationIdOf(path: string): string | null {
  if (!/^\/chat\/.+/s.test(path)) return null;
  return splitFragment(path.slice('/chat/'.length))[0];
}
