// The common frame of a block: a section with the family class and the type's class, and the
// title, when there is one, as its first paragraph.
import type { ReactNode } from 'react';
import { InlineText } from '../inline';

interface BlockFrameProps {
  type: string;
  title?: string;
  // Further classes of the root, such as a state.
  extra?: string;
  children: ReactNode;
}

export function BlockFrame({ type, title, extra, children }: BlockFrameProps) {
  return (
    <section className={`vb-ui vb-ui-${type}${extra ? ` ${extra}` : ''}`}>
      <BlockTitle title={title} />
      {children}
    </section>
  );
}

export function BlockTitle({ title }: { title?: string }) {
  return title ? (
    <p className="vb-ui-titulo">
      <InlineText texto={title} />
    </p>
  ) : null;
}

// A closing note of a block, rendered inline.
export function BlockNote({ text, className }: { text?: string; className: string }) {
  return text ? (
    <p className={className}>
      <InlineText texto={text} />
    </p>
  ) : null;
}
