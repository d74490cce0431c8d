// Reasoning tags in a reply's text (<think>…</think>), found only outside code.
const OPEN = '<think>';
const CLOSE = '</think>';

// Whether `index` lies inside a fenced code block or an inline code span.
export function insideCode(text: string, index: number): boolean {
  const lines = text.slice(0, index).split('\n');
  let fences = 0;
  for (const line of lines) if (/^\s*```/.test(line)) fences++;
  if (fences % 2 === 1) return true;
  const current = lines[lines.length - 1].replaceAll('```', '');
  let ticks = 0;
  for (const ch of current) if (ch === '`') ticks++;
  return ticks % 2 === 1;
}

export function indexOutsideCode(text: string, needle: string, start: number): number {
  let index = text.indexOf(needle, start);
  while (index !== -1 && insideCode(text, index)) index = text.indexOf(needle, index + 1);
  return index;
}

export function lastIndexOutsideCode(text: string, needle: string): number {
  let index = text.lastIndexOf(needle);
  while (index !== -1 && insideCode(text, index)) index = index === 0 ? -1 : text.lastIndexOf(needle, index - 1);
  return index;
}

// Moves every piece of reasoning into one leading block, so the renderer can show it apart.
export function normaliseThinking(text: string): { texto: string; corrigido: boolean } {
  const unchanged = { texto: text, corrigido: false };
  // Still writing its first reasoning block (or has none): nothing to move.
  if (!text.includes(CLOSE) && text.indexOf(OPEN, 1) === -1) return unchanged;

  let reasoning = '';
  let rest: string;
  let changed = false;
  if (text.startsWith(OPEN)) {
    const close = text.indexOf(CLOSE);
    if (close === -1) return unchanged;
    reasoning = text.slice(OPEN.length, close);
    rest = text.slice(close + CLOSE.length);
  } else {
    const open = indexOutsideCode(text, OPEN, 0);
    const close = indexOutsideCode(text, CLOSE, 0);
    if (close !== -1 && (open === -1 || close < open)) {
      // The model began with reasoning and left out the opening tag.
      reasoning = text.slice(0, close);
      rest = text.slice(close + CLOSE.length);
      changed = true;
    } else {
      rest = text;
    }
  }

  const gather = (piece: string) => {
    if (piece.trim() === '') return;
    reasoning = reasoning.trim() === '' ? piece.trim() : `${reasoning.trimEnd()}\n\n${piece.trim()}`;
  };

  for (let open = indexOutsideCode(rest, OPEN, 0); open !== -1; open = indexOutsideCode(rest, OPEN, 0)) {
    changed = true;
    const close = rest.indexOf(CLOSE, open + OPEN.length);
    if (close === -1) {
      gather(rest.slice(open + OPEN.length));
      rest = rest.slice(0, open);
      break;
    }
    gather(rest.slice(open + OPEN.length, close));
    rest = rest.slice(0, open) + rest.slice(close + CLOSE.length);
  }

  const lastClose = lastIndexOutsideCode(rest, CLOSE);
  if (lastClose !== -1) {
    gather(rest.slice(0, lastClose).replaceAll(CLOSE, '\n\n'));
    rest = rest.slice(lastClose + CLOSE.length);
    changed = true;
  }

  if (!changed) return unchanged;
  return { texto: `${OPEN}${reasoning}${CLOSE}\n\n${rest.trimStart()}`, corrigido: true };
}

export function stripThinking(text: string): string {
  if (!text.includes(OPEN)) return text;
  let result = text;
  for (let open = result.indexOf(OPEN); open !== -1; open = result.indexOf(OPEN, open)) {
    const close = result.indexOf(CLOSE, open + OPEN.length);
    if (close === -1) {
      result = result.slice(0, open);
      break;
    }
    result = result.slice(0, open) + result.slice(close + CLOSE.length);
  }
  return result.trim();
}
