// A reply with eight generative blocks streaming into the message list. Each variant changes the
// titles, so no block body repeats from one reply to the next; variant 0 is the reply with every
// block in its markdown form, the same text without blocks.
import { EIGHT_BLOCKS } from '../../tests/service/blocks.ts';
import { flattenGenerativeBlocks } from '../../web/render/generative';
import { mountStreamingList, piecesOf } from './stream-list';

const reply = (variant: number) => EIGHT_BLOCKS.replaceAll('"title": "', `"title": "${variant} · `);

mountStreamingList(
  (variant) => piecesOf(variant === 0 ? flattenGenerativeBlocks(reply(0)) : reply(variant)),
  'Mostra oito blocos',
);
