// A reply with eight generative blocks streaming into the message list. Each variant changes the
// titles, so no block body repeats from one reply to the next.
import { EIGHT_BLOCKS } from '../../tests/service/blocks.ts';
import { mountStreamingList, piecesOf } from './stream-list';

const reply = (variant: number) => EIGHT_BLOCKS.replaceAll('"title": "', `"title": "${variant} · `);

mountStreamingList((variant) => piecesOf(reply(variant)), 'Mostra oito blocos');
