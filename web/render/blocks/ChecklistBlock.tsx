// Items to tick, remembered on this computer: the flags live in local storage under a key made
// from the title and the item texts, so every block with the same list shares them.
import { Check } from 'lucide-react';
import { useEffect, useState } from 'react';
import { keepJson, readKeptList } from '../../app/storage/kept-values';
import { InlineText } from '../inline';
import { BlockTitle } from './frame';
import type { RecordOf } from './records';

// djb2 over the UTF-16 units, as an unsigned 32-bit number in base 36.
export function hashText(text: string): string {
  let value = 5381;
  for (let i = 0; i < text.length; i++) value = (Math.imul(value, 33) + text.charCodeAt(i)) | 0;
  return (value >>> 0).toString(36);
}

export const checklistKey = (c: RecordOf<'checklist'>) =>
  `vb-ui-checklist:${hashText(JSON.stringify([c.title ?? null, c.items.map((item) => item.text)]))}`;

// The stored flags, when they are a list as long as the items; anything else is ignored.
function storedFlags(key: string, count: number): boolean[] | null {
  const stored = readKeptList(key);
  return stored.length === count ? stored.map((flag) => flag === true) : null;
}

export function ChecklistBlock({ c }: { c: RecordOf<'checklist'> }) {
  const key = checklistKey(c);
  const count = c.items.length;
  // Flags belong to one key: another list starts from its record's flags.
  const [state, setState] = useState(() => ({ key, flags: c.items.map((item) => item.done) }));
  const done = state.key === key ? state.flags : c.items.map((item) => item.done);
  useEffect(() => {
    const stored = storedFlags(key, count);
    if (stored) setState({ key, flags: stored });
  }, [key, count]);

  const toggle = (index: number) => {
    const next = done.map((flag, i) => (i === index ? !flag : flag));
    setState({ key, flags: next });
    // Storage that cannot be written is told once, and leaves the ticks for this view only.
    keepJson(key, next);
  };

  const ticked = done.filter(Boolean).length;
  return (
    <section className="vb-ui vb-ui-checklist">
      <div className="vb-ui-checklist-cabeca">
        <BlockTitle title={c.title} />
        <span className="vb-ui-quiz-conta">
          {ticked} de {count}
        </span>
      </div>
      <div className="vb-ui-passos-barra" aria-hidden="true">
        <span style={{ width: `${(ticked / count) * 100}%` }} />
      </div>
      <ul className="vb-ui-checklist-itens">
        {c.items.map((item, i) => (
          <li key={i}>
            <label className={done[i] ? 'is-feito' : undefined}>
              <input type="checkbox" checked={done[i]} onChange={() => toggle(i)} />
              <span className="vb-ui-marca" aria-hidden="true">
                {done[i] && <Check size={12} />}
              </span>
              <span className="vb-ui-checklist-texto">
                <InlineText texto={item.text} />
                {item.note && (
                  <small>
                    <InlineText texto={item.note} />
                  </small>
                )}
              </span>
            </label>
          </li>
        ))}
      </ul>
    </section>
  );
}
