import { memo, useMemo } from 'react';
import { useWorkAfterFrame } from './after-frame';
import { highlightChars } from './bounds';
import { grammarReady, highlightCached, highlightLanguage, useHighlighter } from './highlight';
import { useWorkLater } from './streaming-context';

// The part of a long code block that is highlighted: its lines within the bound (or the bound's
// characters, for one long line). The rest follows as plain text, so a block that grows while a
// reply streams highlights the same part again (from the cache), never more.
function highlightedPart(code: string): string {
  if (code.length <= highlightChars) return code;
  const lineEnd = code.lastIndexOf('\n', highlightChars);
  return code.slice(0, lineEnd > 0 ? lineEnd + 1 : highlightChars);
}

export const HighlightedCode = memo(function HighlightedCode({ code, lang }: { code: string; lang: string }) {
  const language = highlightLanguage(lang);
  // The highlighter is never loaded for code that names no known language.
  const realcar = useHighlighter(language !== null);
  const head = highlightedPart(code);
  // While a reply streams, a language's first code block stays plain until its grammar, compiled
  // on first use (a frame's worth for some), is ready.
  const later = useWorkLater() && realcar !== null && language !== null && !grammarReady(language);
  useWorkAfterFrame(later ? language : null, () => void highlightCached(realcar!, head, language!));
  const elements = useMemo(
    () => (realcar && language && !later ? highlightCached(realcar, head, language) : null),
    [realcar, head, language, later],
  );
  if (elements && language) {
    return (
      <code data-linguagem={language}>
        {elements}
        {head.length < code.length && code.slice(head.length)}
      </code>
    );
  }
  return <code>{code}</code>;
});
