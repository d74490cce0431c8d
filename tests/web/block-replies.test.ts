// The stand-in service's block replies against the renderer's parser: every block it sends is a
// valid block, except the one meant to be malformed.
import { describe, expect, it } from 'vitest';
import { parseGenerativeBlock } from '../../web/render/blocks/protocol';
import { BLOCK_KEYWORDS, blockReply, replyOfKeyword } from '../service/blocks.ts';

const bodies = (text: string) => [...text.matchAll(/```vebo-ui\n([\s\S]*?)(?:\n```|$)/g)].map((m) => m[1]);

describe('the stand-in service\'s block replies', () => {
  it.each(BLOCK_KEYWORDS)('%s', (keyword) => {
    const reply = blockReply(`um bloco de ${keyword}`)!;
    expect(reply).toBe(replyOfKeyword(keyword));
    const found = bodies(reply);
    expect(found.length).toBe(keyword === 'oito' ? 8 : 1);
    for (const body of found) {
      if (keyword === 'malformado') expect(parseGenerativeBlock(body)).toBeUndefined();
      else expect(parseGenerativeBlock(body), body).toBeDefined();
    }
  });
});
