// Streaming a reply with eight generative blocks at 200 events per second into the message list,
// in Debian's Chromium: the longest main-thread task while the blocks enter, from a performance
// trace, and the same reply with each block as its markdown for a floor on the same page.
// Target: no task over 16 ms. Run: npm run bench:blocks
import { withBenchPage } from './bench-page.ts';
import { streamReplies } from './main-thread.ts';

await withBenchPage('blocks-stream-page.tsx', '.vb-thread', async (browser, page) => {
  console.log('streaming a reply with eight blocks at 200 events per second into the list (Chromium, 1100 × 760)');
  const blocks = async () => `, ${await page.evaluate(() => document.querySelectorAll('.vb-ui-a-entrar, .vb-ui-bloco').length)} blocks`;
  await streamReplies(browser, page, blocks, [
    [1, 'first reply'],
    [2, 'next reply'],
    [0, 'as markdown'],
    [3, 'blocks again'],
  ]);
});
