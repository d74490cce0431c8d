import { useEffect, useState } from 'react';
import { prefersReducedMotion } from '../../app/account/display-preferences';

const perCharacterMs = 30;

// A title that types itself in when the service has just named the conversation. Screen readers
// always get the whole title.
export function TypedTitle({ texto, animar }: { texto: string; animar: boolean }) {
  const characters = Array.from(texto);
  const still = !animar || prefersReducedMotion();
  const [shown, setShown] = useState(still ? characters.length : 0);

  useEffect(() => {
    if (still) {
      setShown(Array.from(texto).length);
      return;
    }
    const total = Array.from(texto).length;
    setShown(0);
    const timer = setInterval(() => {
      setShown((was) => {
        if (was + 1 >= total) clearInterval(timer);
        return Math.min(total, was + 1);
      });
    }, perCharacterMs);
    return () => clearInterval(timer);
  }, [texto, still]);

  if (shown >= characters.length) return <>{texto}</>;
  return (
    <>
      {characters.slice(0, shown).join('')}
      <span className="vb-titulo-cursor" aria-hidden />
      <span className="vb-sr-only">{characters.slice(shown).join('')}</span>
    </>
  );
}
