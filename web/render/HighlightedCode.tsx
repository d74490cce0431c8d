import { memo, useMemo } from 'react';
import { highlightCached, highlightLanguage, useHighlighter } from './highlight';

export const HighlightedCode = memo(function HighlightedCode({ code, lang }: { code: string; lang: string }) {
  const language = highlightLanguage(lang);
  // The highlighter is never loaded for code that names no known language.
  const realcar = useHighlighter(language !== null);
  const elements = useMemo(
    () => (realcar && language ? highlightCached(realcar, code, language) : null),
    [realcar, code, language],
  );
  if (elements && language) return <code data-linguagem={language}>{elements}</code>;
  return <code>{code}</code>;
});
