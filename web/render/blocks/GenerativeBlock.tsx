// A "vebo-ui" fence of a reply, shown as its block. While the reply streams and the fence is still
// open nothing shows: a half-written JSON body says nothing yet. The body is parsed once per text.
import { useMemo, useState, type ComponentType } from 'react';
import { useStreaming } from '../streaming-context';
import { blockComponents } from './index';
import { parseGenerativeBlock } from './protocol';
import type { BlockRecord } from './records';

export function GenerativeBlock({ fonte, fechado }: { fonte: string; fechado: boolean }) {
  const streaming = useStreaming();
  const hidden = streaming && !fechado;
  // A block that appears while its reply is written enters with an animation; one that is there
  // from the start (a stored reply) does not.
  const [enteredLive] = useState(streaming);
  const record = useMemo(() => (hidden ? undefined : parseGenerativeBlock(fonte)), [hidden, fonte]);
  // The same element while the record stays, so that the end of the stream, which renders this
  // component again, leaves the block alone (blocks that care read the contexts themselves).
  const block = useMemo(() => {
    if (!record) return null;
    const Block = blockComponents[record.type] as ComponentType<{ c: BlockRecord }>;
    return <Block c={record} />;
  }, [record]);
  if (hidden) return null;
  if (!record) {
    return (
      <p className="vb-ui-falha" role="note">
        Não foi possível mostrar este elemento.
      </p>
    );
  }
  return <div className={enteredLive ? 'vb-ui-a-entrar' : 'vb-ui-bloco'}>{block}</div>;
}
