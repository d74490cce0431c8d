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
  if (hidden) return null;
  if (!record) {
    return (
      <p className="vb-ui-falha" role="note">
        Não foi possível mostrar este elemento.
      </p>
    );
  }
  const Block = blockComponents[record.type] as ComponentType<{ c: BlockRecord }>;
  return (
    <div className={enteredLive ? 'vb-ui-a-entrar' : 'vb-ui-bloco'}>
      <Block c={record} />
    </div>
  );
}
