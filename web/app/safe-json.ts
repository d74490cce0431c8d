// JSON.parse that answers `fallback` instead of throwing.
export function safeJson(text: string, fallback: unknown): unknown {
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return fallback;
  }
}
