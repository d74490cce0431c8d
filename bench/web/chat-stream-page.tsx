// A long reply of 4,000 pieces streaming into the message list.
import { longReply } from './markdown-fixture';
import { mountStreamingList, piecesOf } from './stream-list';

const pieceCount = 4000;

mountStreamingList((variant) => piecesOf(longReply(variant, 60_000)).slice(0, pieceCount), 'Escreve um texto longo');
