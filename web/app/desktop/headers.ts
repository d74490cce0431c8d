// Request headers as an ordered record with lower-case names, so that a caller's header of the
// same name replaces ours in place and the order of the rest is kept.
export function mergeHeaders(base: Record<string, string>, extra?: HeadersInit): Record<string, string> {
  const merged: Record<string, string> = { ...base };
  if (!extra) return merged;
  const put = (name: string, value: string) => {
    merged[name.toLowerCase()] = value;
  };
  if (extra instanceof Headers) extra.forEach((value, name) => put(name, value));
  else if (Array.isArray(extra)) for (const [name, value] of extra) put(name, value);
  else for (const [name, value] of Object.entries(extra)) put(name, value);
  return merged;
}

export function bearer(token: string): Record<string, string> {
  return { authorization: `Bearer ${token}` };
}
