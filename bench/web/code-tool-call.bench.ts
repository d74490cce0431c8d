// A tool-call argument streamed in many pieces, read by the model client from server-sent events:
// 1 MB in 10,000 pieces beside 2 MB in 20,000 pieces, which must cost about twice as much.
import { bench, describe } from 'vitest';
import { ModelClient } from '../../web/agent/model-client';

function stream(totalBytes: number, pieces: number): Uint8Array[] {
  const size = Math.floor(totalBytes / pieces);
  const encoder = new TextEncoder();
  const chunks = [`data: ${JSON.stringify({ choices: [{ delta: { tool_calls: [{ index: 0, id: 'c1', function: { name: 'write_file', arguments: '{"content":"' } }] } }] })}\n\n`];
  for (let k = 0; k < pieces; k++) {
    chunks.push(`data: ${JSON.stringify({ choices: [{ delta: { tool_calls: [{ index: 0, function: { arguments: 'x'.repeat(size) } }] } }] })}\n\n`);
  }
  chunks.push(`data: ${JSON.stringify({ choices: [{ delta: { tool_calls: [{ index: 0, function: { arguments: '"}' } }] } }] })}\n\ndata: [DONE]\n\n`);
  return chunks.map((chunk) => encoder.encode(chunk));
}

async function assemble(chunks: Uint8Array[]): Promise<void> {
  const client = new ModelClient({
    baseUrl: 'http://x',
    token: 't',
    brand: 'zelto',
    request: async () => {
      let k = 0;
      const body = new ReadableStream<Uint8Array>({
        pull(controller) {
          if (k < chunks.length) controller.enqueue(chunks[k++]);
          else controller.close();
        },
      });
      return new Response(body, { status: 200 });
    },
  });
  for await (const event of client.turn({ system: '', messages: [], tools: [] })) {
    if (event.type === 'tool-call' && (event.call.args.content as string).length < 1000) throw new Error('argument lost');
  }
}

describe('tool-call argument assembly', () => {
  const oneMegabyte = stream(1_000_000, 10_000);
  const twoMegabytes = stream(2_000_000, 20_000);
  bench('1 MB in 10,000 pieces', () => assemble(oneMegabyte));
  bench('2 MB in 20,000 pieces', () => assemble(twoMegabytes));
});
