// Tabs, optionally grouped behind a selector (weeks of a plan, say), each with rows and a text
// in the full message grammar; a tab can be copied on its own.
import { Check, ChevronDown, Copy } from 'lucide-react';
import { useId, useState } from 'react';
import { useCopyFeedback } from '../copy-feedback';
import { MarkdownView } from '../MarkdownView';
import { IconRows } from './display';
import { blockToMarkdown } from './markdown';
import type { RecordOf } from './records';

export function TabsBlock({ c }: { c: RecordOf<'tabs'> }) {
  const groups = [...new Set(c.tabs.flatMap((tab) => (tab.group === undefined ? [] : [tab.group])))];
  const [group, setGroup] = useState(groups[0] ?? '');
  const inGroup = (index: number) => groups.length === 0 || c.tabs[index].group === group;
  const [selected, setSelected] = useState(() => Math.max(0, c.tabs.findIndex((_, i) => inGroup(i))));
  const [copied, copy] = useCopyFeedback();
  const panelId = useId();
  const tab = c.tabs[selected];

  const chooseGroup = (next: string) => {
    setGroup(next);
    const first = c.tabs.findIndex((t) => t.group === next);
    if (first !== -1) setSelected(first);
  };

  return (
    <section className={`vb-ui vb-ui-tabs is-${c.style}`}>
      {groups.length > 1 && (
        <div className="vb-ui-grupo">
          <select aria-label="Grupo" value={group} onChange={(event) => chooseGroup(event.target.value)}>
            {groups.map((name) => (
              <option key={name} value={name}>
                {name}
              </option>
            ))}
          </select>
          <ChevronDown size={16} aria-hidden="true" />
        </div>
      )}
      <div className="vb-ui-separadores" role="tablist">
        {c.tabs.map((t, i) =>
          inGroup(i) ? (
            <button
              key={i}
              type="button"
              role="tab"
              aria-selected={i === selected}
              aria-controls={panelId}
              className={i === selected ? 'is-aberto' : undefined}
              onClick={() => setSelected(i)}
            >
              {t.sublabel && <small>{t.sublabel}</small>}
              <span>{t.label}</span>
            </button>
          ) : null,
        )}
      </div>
      {/* A new panel per tab, so that its entrance plays again. */}
      <div key={selected} id={panelId} className="vb-ui-painel" role="tabpanel">
        {tab.items.length > 0 && <IconRows items={tab.items} />}
        {tab.text && (
          <div className="vb-ui-painel-texto">
            <MarkdownView text={tab.text} />
          </div>
        )}
      </div>
      {c.copy && (
        <button type="button" className="vb-ui-secundario" onClick={() => copy(blockToMarkdown({ ...c, tabs: [tab] }))}>
          {copied ? <Check size={14} aria-hidden="true" /> : <Copy size={14} aria-hidden="true" />}
          {copied ? 'Copiado' : c.style === 'days' ? 'Copiar este dia' : 'Copiar'}
        </button>
      )}
    </section>
  );
}
