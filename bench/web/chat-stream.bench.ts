// Streaming a reply of 4,000 pieces at 200 events per second into the message list, in Debian's
// Chromium: the longest main-thread task and the total scripting time, from a performance trace.
// Then the control, a page doing the same small work every frame for as long: its longest task is
// the machine's and the browser's own. Target: no task over 16 ms. Run: npm run bench:chat
import { withBenchPage } from './bench-page.ts';
import { streamReplies } from './main-thread.ts';

await withBenchPage('chat-stream-page.tsx', '.vb-thread', async (browser, page) => {
  console.log('streaming a reply of 4,000 pieces at 200 events per second into the list (Chromium, 1100 × 760)');
  await streamReplies(browser, page);
});
await withBenchPage('frame-noise-page.ts', '.vb-thread', (browser, page) => streamReplies(browser, page, undefined, [[1, 'control page']]));
