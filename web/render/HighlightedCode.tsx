import { memo, useMemo } from 'react';
import { useWorkAfterFrame } from './after-frame';
import { grammarReady, highlightCached, highlightLanguage, useHighlighter } from './highlight';
import { useWorkLater } from './streaming-context';

export const HighlightedCode = memo(function HighlightedCode({ code, lang }: { code: string; lang: string }) {
  const language = highlightLanguage(lang);
  // The highlighter is never loaded for code that names no known language.
  const realcar = useHighlighter(language !== null);
  // While a reply streams, a language's first code block stays plain until its grammar, compiled
  // on first use (a frame's worth for some), is ready.
  const later = useWorkLater() && realcar !== null && language !== null && !grammarReady(language);
  useWorkAfterFrame(later ? language : null, () => void highlightCached(realcar!, code, language!));
  const elements = useMemo(
    () => (realcar && language && !later ? highlightCached(realcar, code, language) : null),
    [realcar, code, language, later],
  );
  if (elements && language) return <code data-linguagem={language}>{elements}</code>;
  return <code>{code}</code>;
});
